// The browser test's first scenario: plays the browser build in Debian's Chromium as a person would,
// by mouse (and, with --phone, by touch on a phone-sized screen), looking only at screenshots.
//   node play.mjs --url http://127.0.0.1:PORT/ --out DIR [--phone] [--chromium PATH]
// Writes screenshots and figures.json (time to first frame, bytes before the first level can be
// played, frame times of the pour) into DIR. Exits non-zero with one line saying what was not seen.
import { args, option, openPlayer, finish, sleep, humanGap, frameFigures } from './lib.mjs';

const url = option('--url', 'http://127.0.0.1:8080/');
const out = option('--out', 'web-test-out');
const phone = args.includes('--phone');
const player = await openPlayer({ out, phone });
const { page, viewport, screen, waitForScreen, tap, PLAY, startShown, carouselShown, interstitialShown } = player;
const { playLevel, difference, same, different, TITLE, COINS } = player;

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

const result = { url, phone, viewport, deviceScaleFactor: phone ? 3 : 1 };
try {
  const t0 = Date.now();
  await player.load(url);
  const poured = await playLevel('level1');
  const level1 = poured.carousel;
  Object.assign(result, await figures());
  result.interstitialShown = poured.interstitial;
  result.pour = { holdMs: poured.holdMs, ...frameFigures(poured.frames) };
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
