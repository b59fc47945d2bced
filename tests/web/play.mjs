// The browser test: plays the browser build in Debian's Chromium as a person would, by mouse (and,
// with --phone, by touch on a phone-sized screen), looking only at screenshots.
//   node play.mjs --url http://127.0.0.1:PORT/ --out DIR [--phone] [--chromium PATH]
// Writes screenshots and figures.json (time to first frame, bytes before the first level can be
// played, frame times of the pour) into DIR. Exits non-zero with one line saying what was not seen.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { frameFigures, frameMark, framesSince, startTrace, stopTrace } from './frames.mjs';
import { cssPixels } from './png.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const url = option('--url', 'http://127.0.0.1:8080/');
const out = option('--out', 'web-test-out');
const phone = args.includes('--phone');
// --trace: a DevTools trace of the pour (wall against thread time of its frames) into figures.json.
const trace = args.includes('--trace');
// How often the pour's progress is looked at (a screenshot of a few pixels each time).
const lookMs = Number(option('--look-ms', '30'));
fs.mkdirSync(out, { recursive: true });

function findChromium() {
  const given = option('--chromium', process.env.BLENDORA_CHROMIUM);
  if (given) return given;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error('no chromium on PATH (set BLENDORA_CHROMIUM)');
}

const fail = (what) => {
  throw new Error(what);
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// A person's timing: a gap that varies a little.
const humanGap = (ms) => sleep(ms * (0.8 + 0.4 * Math.random()));

const launchArgs = [
  '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];
const browser = await chromium.launch({ executablePath: findChromium(), args: launchArgs });
const viewport = phone ? { width: 390, height: 844 } : { width: 450, height: 800 };
const context = await browser.newContext({
  viewport,
  deviceScaleFactor: phone ? 3 : 1,
  isMobile: phone,
  hasTouch: phone,
});
const page = await context.newPage();
const log = [];
page.on('console', (m) => log.push(m.text()));
page.on('pageerror', (e) => log.push('page error: ' + e.message));
// Reminders: the game must not ask for the notification permission; any ask is counted.
await page.addInitScript(() => {
  window.__permissionAsks = 0;
  if (typeof Notification !== 'undefined') {
    const ask = Notification.requestPermission.bind(Notification);
    Notification.requestPermission = (...a) => (++window.__permissionAsks, ask(...a));
  }
});

// ---- where things are: the portrait picture letter-boxed in the window ----
const picture = (() => {
  const w = viewport.width, h = viewport.height;
  const scale = Math.min(w / 9, h / 16);
  return { x: (w - 9 * scale) / 2, y: (h - 16 * scale) / 2, w: 9 * scale, h: 16 * scale };
})();
// A point of the picture (0..1 across, 0..1 down) in page pixels.
const at = (u, v) => ({ x: picture.x + u * picture.w, y: picture.y + v * picture.h });

// ---- pixels of a screenshot, decoded in the page ----
let shots = 0;
async function screen(name, clip) {
  const png = await page.screenshot(name ? { path: path.join(out, `${String(++shots).padStart(2, '0')}-${name}.png`) } : { clip });
  const w = clip ? clip.width : viewport.width, h = clip ? clip.height : viewport.height;
  // Looked at in CSS pixels (a phone's screenshot has three device pixels to each), decoded here
  // rather than in the page, whose main thread runs the game.
  return { w, h, data: cssPixels(png, w, h), x0: clip ? clip.x : 0, y0: clip ? clip.y : 0 };
}
function pixel(img, p) {
  const x = Math.round(p.x - img.x0), y = Math.round(p.y - img.y0);
  const i = (y * img.w + x) * 4;
  return [img.data[i], img.data[i + 1], img.data[i + 2]];
}
const isGreen = ([r, g, b]) => g > r + 40 && g > b + 40;
const isBlue = ([r, g, b]) => b > r + 60 && b > 150;
const isRed = ([r, g, b]) => r > g + 80 && r > b + 60;
const isCream = ([r, g, b]) => r > 235 && g > 220 && b > 190 && b < 235;
const isWhite = ([r, g, b]) => r > 225 && g > 225 && b > 225;
const differs = (a, b) => Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]) > 60;
// Share of pixels in a box of the picture that pass `test`.
function share(img, u0, v0, u1, v1, test) {
  let n = 0, hit = 0;
  for (let v = v0; v <= v1; v += (v1 - v0) / 20)
    for (let u = u0; u <= u1; u += (u1 - u0) / 20) {
      ++n;
      if (test(pixel(img, at(u, v)))) ++hit;
    }
  return hit / n;
}
async function waitForScreen(what, test, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const img = await screen();
    if (test(img)) return img;
    if (Date.now() > end) {
      await screen('missing-' + what.replace(/\W+/g, '-'));
      fail(`not seen within ${timeoutMs / 1000} s: ${what}`);
    }
    await sleep(150);
  }
}

// ---- the player's hand: mouse, or one finger ----
let cdp = null;
if (phone) cdp = await context.newCDPSession(page);
async function touch(type, p) {
  await cdp.send('Input.dispatchTouchEvent', {
    type,
    touchPoints: type === 'touchEnd' ? [] : [{ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }],
  });
}
const jitter = (p, r) => ({ x: p.x + (Math.random() * 2 - 1) * r, y: p.y + (Math.random() * 2 - 1) * r });
async function down(p) {
  if (phone) await touch('touchStart', p);
  else {
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
  }
}
async function move(p) {
  if (phone) await touch('touchMove', p);
  else await page.mouse.move(p.x, p.y);
}
async function up(p) {
  if (phone) await touch('touchEnd', p);
  else {
    await page.mouse.move(p.x, p.y);
    await page.mouse.up();
  }
}
async function tap(p) {
  await down(jitter(p, 2));
  await humanGap(90);
  await up(jitter(p, 2));
}
async function swipe(from, to) {
  await down(from);
  for (let i = 1; i <= 8; ++i) {
    await sleep(16);
    await move({ x: from.x + ((to.x - from.x) * i) / 8, y: from.y + ((to.y - from.y) * i) / 8 });
  }
  await up(to);
}

// ---- the screens ----
const PLAY = at(0.5, 0.826);
const GLASS = at(0.5, 0.49);
const ITEM_V = 0.84;
const ITEMS = [0.151, 0.384, 0.616, 0.849];
const startShown = (img) => share(img, 0.3, 0.8, 0.7, 0.85, isGreen) > 0.6;
const carouselShown = (img) => share(img, 0.05, 0.745, 0.95, 0.76, ([r, g, b]) => r > 230 && g > 215 && b > 180) > 0.6;
// The hinted item glows: the most bright yellow around its cell.
const glow = ([r, g, b]) => r > 240 && g > 215 && b < 170;
function hintedItem(img) {
  const scores = ITEMS.map((u) => share(img, u - 0.115, ITEM_V - 0.07, u + 0.115, ITEM_V + 0.07, glow));
  const best = scores.indexOf(Math.max(...scores));
  return scores[best] > 0.02 ? best : -1;
}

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

// Holds the glass until the juice reaches the goal's mark (found on the screen), then lets go.
async function pour() {
  const before = await screen('before-pour');
  // The mark: the arrow beside the glass, white and grey on the warm background.
  let rows = [];
  for (let v = 0.3; v < 0.62; v += 0.002) {
    const [r, , b] = pixel(before, at(0.69, v));
    if (b > r - 25) rows.push(v);
  }
  if (!rows.length) fail('the goal mark beside the glass');
  const mark = rows[Math.floor(rows.length / 2)];
  const probes = [0.4, 0.6].flatMap((u) => [0.012, 0.02].map((dv) => at(u, mark + dv)));
  const reference = probes.map((p) => pixel(before, p));
  // Only the probes' part of the screen is looked at while pouring: a whole screenshot each time
  // would hold up the page's frames that are measured.
  const xs = probes.map((p) => p.x), ys = probes.map((p) => p.y);
  const clip = { x: Math.floor(Math.min(...xs)) - 2, y: Math.floor(Math.min(...ys)) - 2 };
  clip.width = Math.ceil(Math.max(...xs)) + 3 - clip.x;
  clip.height = Math.ceil(Math.max(...ys)) + 3 - clip.y;
  const frameFrom = await frameMark(page);
  await down(jitter(GLASS, 3));
  const start = Date.now();
  for (;;) {
    await sleep(lookMs);
    const img = await screen(undefined, clip);
    if (probes.every((p, i) => differs(pixel(img, p), reference[i]))) break;
    if (Date.now() - start > 20000) fail('the juice reaching the mark');
  }
  await humanGap(60);  // a person lets go a moment after seeing it
  await up(GLASS);
  const pourFrames = (await frameMark(page)) - frameFrom;
  return { holdMs: Date.now() - start, frameFrom, pourFrames };
}

const interstitialShown = (i) => share(i, 0.862, 0.088, 0.872, 0.102, isRed) > 0.5 && share(i, 0.15, 0.5, 0.85, 0.6, isCream) > 0.6;

async function playLevel(label) {
  await waitForScreen('the start screen', startShown, 30000);
  await screen(label + '-start');
  const levelFrom = await frameMark(page);
  const markAt = trace ? await startTrace(browser, page) : undefined;
  await tap(PLAY);
  let img = await waitForScreen('the ingredient carousel', carouselShown);
  if (phone) {
    // A swipe of the carousel, there and back, as a person looking around.
    await humanGap(300);
    await swipe(at(0.8, ITEM_V), at(0.2, ITEM_V));
    await humanGap(500);
    await screen(label + '-swiped');
    await swipe(at(0.2, ITEM_V), at(0.8, ITEM_V));
    await humanGap(700);
    img = await screen();
  }
  await humanGap(400);
  img = await screen(label + '-carousel');
  const carousel = img;
  const hinted = hintedItem(img);
  if (hinted < 0) fail('the hinted ingredient glowing in the carousel');
  await tap(at(ITEMS[hinted], ITEM_V));
  await humanGap(700);
  const poured = await pour();
  poured.carousel = carousel;
  // The result window: a white card with the green Next button.
  const resultShown = (i) => share(i, 0.2, 0.3, 0.8, 0.5, isWhite) > 0.3 && share(i, 0.38, 0.73, 0.62, 0.75, isGreen) > 0.6;
  // Released at the mark a moment short of full, the level goes on: a person looks, then gives the
  // glass a short squeeze more, until the level ends.
  for (let topUp = 0; topUp < 8; ++topUp) {
    const until = Date.now() + 2500;
    let shown = false;
    while (!shown && Date.now() < until) {
      shown = resultShown(await screen());
      if (!shown) await sleep(150);
    }
    if (shown) break;
    await down(jitter(GLASS, 3));
    await humanGap(250);
    await up(GLASS);
  }
  img = await waitForScreen('the result window', resultShown);
  await screen(label + '-result');
  await humanGap(600);
  await tap(at(0.5, 0.741));
  // The win window: the green "You win!" ribbon and the blue Continue button.
  await waitForScreen('the win window', (i) => share(i, 0.21, 0.18, 0.27, 0.22, isGreen) > 0.5 && share(i, 0.34, 0.755, 0.66, 0.79, isBlue) > 0.35);
  await humanGap(800);
  // Every frame from the tap on Play to the win window (level start, pour, windows).
  const levelFrames = await framesSince(page, levelFrom);
  const traced = trace ? await stopTrace(browser, path.join(out, label + '-trace.json'), levelFrames, markAt) : undefined;
  fs.writeFileSync(path.join(out, label + '-frames.json'), JSON.stringify({ ...levelFrames, traced: traced && traced.perFrame }));
  poured.level = frameFigures(levelFrames, traced && traced.perFrame);
  // The pour's frames among them.
  const from = poured.frameFrom - levelFrom, to = from + poured.pourFrames;
  poured.frames = frameFigures(
    { times: levelFrames.times.slice(from, to), work: levelFrames.work.slice(from, to) },
    traced && traced.perFrame.slice(from, to));
  if (traced) poured.traced = { ...traced, perFrame: undefined };
  await screen(label + '-win');
  await tap(at(0.5, 0.769));
  // The interstitial of the local ad network (when it has an ad to show: its fill is a roll),
  // closed with its red X; then the next level.
  const interstitial = interstitialShown;
  const img2 = await waitForScreen('the interstitial ad or the next level', (i) => interstitial(i) || carouselShown(i));
  poured.interstitial = interstitial(img2);
  if (poured.interstitial) {
    await humanGap(900);
    await screen(label + '-interstitial');
    await tap(at(0.902, 0.095));
  }
  return poured;
}

// The title ("Level N", dark letters) and the coin balance (white digits) of the level's screen, to
// compare screens by their letters whatever the background's shade.
const TITLE = { box: [0.54, 0.025, 0.66, 0.065], dark: true };  // the end of "Level N": its number
const COINS = { box: [0.765, 0.13, 0.885, 0.165], dark: false };
const luminance = ([r, g, b]) => 0.3 * r + 0.59 * g + 0.11 * b;
function letters(img, { box, dark }) {
  const values = [];
  for (let v = box[1]; v <= box[3]; v += (box[3] - box[1]) / 24)
    for (let u = box[0]; u <= box[2]; u += (box[2] - box[0]) / 80) values.push(luminance(pixel(img, at(u, v))));
  const median = values.slice().sort((x, y) => x - y)[values.length >> 1];
  return values.map((l) => (dark ? l < median - 50 : l > median + 50));
}
function difference(img, other, what) {
  const a = letters(img, what), b = letters(other, what);
  const inked = a.filter((x, i) => x || b[i]).length;
  return a.filter((x, i) => x !== b[i]).length / Math.max(1, inked);
}
const same = (img, other, what) => difference(img, other, what) <= 0.05;
const different = (img, other, what) => difference(img, other, what) > 0.08;

const result = { url, phone, viewport, deviceScaleFactor: phone ? 3 : 1 };
try {
  const t0 = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.blendora && Module.blendora.firstFrameAt > 0, null, { timeout: 30000 });
  const poured = await playLevel('level1');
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
    await page.reload();
    await page.waitForFunction(() => Module.blendora.firstFrameAt > 0, null, { timeout: 30000 });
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
result.log = log.slice(-40);
fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(result, null, 2));
await browser.close();
if (result.error) {
  console.error('browser test: ' + result.error);
  process.exit(1);
}
console.log('browser test: ' + JSON.stringify({ ...result, log: undefined }));
