// The browser test's first scenario: plays the browser build in Debian's Chromium as a person would,
// by mouse (and, with --phone, by touch on a phone-sized screen), looking only at screenshots.
//   node play.mjs --url http://127.0.0.1:PORT/ --out DIR [--phone] [--chromium PATH] [--trace] [--look-ms N]
// Writes screenshots and figures.json (time to first frame, bytes before the first level can be
// played, frame times of the pour and of the level) into DIR. Exits non-zero with one line saying
// what was not seen.
import fs from 'node:fs';
import path from 'node:path';
import { args, option, openPlayer, finish, fail, sleep, humanGap } from './lib.mjs';
import { frameFigures, frameMark, framesSince, startTrace, stopTrace } from './frames.mjs';

const url = option('--url', 'http://127.0.0.1:8080/');
const out = option('--out', 'web-test-out');
const phone = args.includes('--phone');
// --trace: a DevTools trace of the pour (wall against thread time of its frames) into figures.json.
const trace = args.includes('--trace');
// How often the pour's progress is looked at (a screenshot of a few pixels each time).
const lookMs = Number(option('--look-ms', '30'));
const player = await openPlayer({ out, phone, lookMs });
const { browser, page, log, viewport, screen, waitForScreen, tap, PLAY, startShown, carouselShown, interstitialShown } = player;
const { playLevel, difference, same, different, TITLE, COINS } = player;
// Reminders: the game must not ask for the notification permission; any ask is counted.
await page.addInitScript(() => {
  window.__permissionAsks = 0;
  if (typeof Notification !== 'undefined') {
    const ask = Notification.requestPermission.bind(Notification);
    Notification.requestPermission = (...a) => (++window.__permissionAsks, ask(...a));
  }
});

async function figures() {
  return page.evaluate(() => {
    const b = Module.blendora;
    return {
      firstFrameMs: b.firstFrameAt,
      levelReadyMs: b.sets.firstReadyAt,
      bytesBeforeLevel: b.sets.firstReadyBytes,
      heapBytes: HEAPU8.length,
      frames: b.frames.length,
    };
  });
}

// Level 1 with its frames: every frame from the tap on Play to the win window (level start, pour,
// windows), and the pour's frames among them.
async function playLevel1() {
  let levelFrom = 0, markAt;
  return playLevel('level1', {
    beforePlay: async () => {
      levelFrom = await frameMark(page);
      markAt = trace ? await startTrace(browser, page) : undefined;
    },
    atWin: async (poured) => {
      const label = 'level1';
      const levelFrames = await framesSince(page, levelFrom);
      const traced = trace ? await stopTrace(browser, path.join(out, label + '-trace.json'), levelFrames, markAt) : undefined;
      fs.writeFileSync(path.join(out, label + '-frames.json'), JSON.stringify({ ...levelFrames, traced: traced && traced.perFrame }));
      poured.level = frameFigures(levelFrames, traced && traced.perFrame);
      const from = poured.frameFrom - levelFrom, to = from + poured.pourFrames;
      poured.frames = frameFigures(
        { times: levelFrames.times.slice(from, to), work: levelFrames.work.slice(from, to) },
        traced && traced.perFrame.slice(from, to));
      if (traced) poured.traced = { ...traced, perFrame: undefined };
    },
  });
}

const result = { url, phone, viewport, deviceScaleFactor: phone ? 3 : 1 };
try {
  const t0 = Date.now();
  await player.load(url);
  const poured = await playLevel1();
  // A level has started (its reminders were due): off, said so in the log, and nothing asked.
  result.reminders = {
    logged: log.find((l) => l.includes('Reminders are off:')),
    ...(await page.evaluate(() => ({ asks: window.__permissionAsks, permission: typeof Notification === 'undefined' ? 'none' : Notification.permission }))),
  };
  if (!result.reminders.logged) fail('the log line saying reminders are off');
  if (result.reminders.asks !== 0) fail('no ask for the notification permission (asked ' + result.reminders.asks + ' times)');
  const level1 = poured.carousel;
  Object.assign(result, await figures());
  result.interstitialShown = poured.interstitial;
  result.pour = { holdMs: poured.holdMs, frames: poured.frames.n, ...poured.frames, n: undefined, lookMs };
  if (poured.traced) result.levelTrace = poured.traced;
  result.level = { ...poured.level, slow: poured.level.slow.sort((a, b) => b.ms - a.ms).slice(0, 30) };
  // Level 2's start screen: another title and balance than level 1's.
  await sleep(500);
  result.level2Difference = [difference(level1, level1, TITLE)];
  const level2 = await waitForScreen('level 2 and the new balance', (i) => (result.level2Difference = [difference(i, level1, TITLE), difference(i, level1, COINS)]) && carouselShown(i) && !interstitialShown(i) && different(i, level1, TITLE) && different(i, level1, COINS));
  await screen('level2-start');
  if (!phone) {
    // Progress survives a reload: the same title and balance come back.
    await sleep(1500);  // the last save's write to IndexedDB
    await player.reload();
    await waitForScreen('the start screen after the reload', startShown, 30000);
    await screen('reloaded');
    await humanGap(500);
    await tap(PLAY);
    await waitForScreen('level 2 and its balance after the reload', (i) => {
      result.reloadDifference = [difference(i, level2, TITLE), difference(i, level2, COINS)];
      return carouselShown(i) && same(i, level2, TITLE) && same(i, level2, COINS);
    });
    await screen('reloaded-level2');
    result.reloaded = true;
  }
  result.wallMs = Date.now() - t0;
} catch (e) {
  result.error = e.message;
}
await finish(player, result);
