// What the browser test's scenarios share: Debian's Chromium, screenshots looked at pixel by
// pixel, a person's hand (mouse, or one finger), where things are on the portrait picture, and the
// playing of one level from the start screen to the next level.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import zlib from 'node:zlib';
import { frameMark } from './frames.mjs';
import { cssPixels } from './png.mjs';

export const args = process.argv.slice(2);
export const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};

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

export const fail = (what) => {
  throw new Error(what);
};
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// A person's timing: a gap that varies a little.
export const humanGap = (ms) => sleep(ms * (0.8 + 0.4 * Math.random()));

const launchArgs = [
  '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];

const isGreen = ([r, g, b]) => g > r + 40 && g > b + 40;
const isBlue = ([r, g, b]) => b > r + 60 && b > 150;
const isRed = ([r, g, b]) => r > g + 80 && r > b + 60;
const isCream = ([r, g, b]) => r > 235 && g > 220 && b > 190 && b < 235;
const isWhite = ([r, g, b]) => r > 225 && g > 225 && b > 225;
const differs = (a, b) => Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]) > 60;
export const colours = { isGreen, isBlue, isRed, isCream, isWhite, differs };

// The browser build's asset package as the page gets it: the manifest and the first group's
// stream (gzipped parts joined), to read a file of it or to serve it changed.
export async function readPackage(url) {
  const get = async (name) => {
    const r = await fetch(new URL('assets-packed/' + name, url));
    if (!r.ok) fail(`assets-packed/${name}: HTTP ${r.status}`);
    return Buffer.from(await r.arrayBuffer());
  };
  const manifest = JSON.parse((await get('manifest.json')).toString());
  const first = manifest.groups[0];
  const parts = [];
  for (const name of first.parts) parts.push(await get(name));
  const stream = first.gzip ? zlib.gunzipSync(Buffer.concat(parts)) : Buffer.concat(parts);
  const entry = (rel) => manifest.files.find((f) => f.path === rel && f.group === first.name) || fail(`${rel} not in the first group`);
  return {
    manifest,
    file: (rel) => {
      const f = entry(rel);
      return stream.subarray(f.offset, f.offset + f.size);
    },
    // The first group with one file's bytes replaced (padded with spaces to its size, so every
    // offset stays), cut into parts as the page expects: { manifest, parts: {name: bytes} }.
    withFile: (rel, text) => {
      const f = entry(rel);
      const bytes = Buffer.from(text);
      if (bytes.length > f.size) fail(`${rel}: the new text is longer than the packed one`);
      const changed = Buffer.from(stream);
      changed.fill(0x20, f.offset, f.offset + f.size);
      bytes.copy(changed, f.offset);
      const packed = first.gzip ? zlib.gzipSync(changed) : changed;
      const out = {};
      for (let i = 0; i * 480 * 1024 < packed.length; ++i) out[`changed-first-${i}.bin`] = packed.subarray(i * 480 * 1024, (i + 1) * 480 * 1024);
      const m = JSON.parse(JSON.stringify(manifest));
      m.groups[0].parts = Object.keys(out);
      return { manifest: m, parts: out };
    },
  };
}

// One player in one browser: { browser, context, page, ... helpers }. `phone`: touch only at
// 390x844, pixel ratio 3; else a mouse at 450x800.
// `lookMs`: how often the pour's progress is looked at (a screenshot of a few pixels each time).
export async function openPlayer({ out, phone = false, scale, lookMs = 30 }) {
  fs.mkdirSync(out, { recursive: true });
  const browser = await chromium.launch({ executablePath: findChromium(), args: launchArgs });
  const viewport = phone ? { width: 390, height: 844 } : { width: 450, height: 800 };
  const context = await browser.newContext({
    viewport,
    deviceScaleFactor: scale || (phone ? 3 : 1),
    isMobile: phone,
    hasTouch: phone,
  });
  const page = await context.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));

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
    // Kept at the device's pixels; looked at in CSS pixels (a phone's screenshot has three device
    // pixels to each), taken at that scale, which is quicker.
    if (name) await page.screenshot({ path: path.join(out, `${String(++shots).padStart(2, '0')}-${name}.png`) });
    const png = await page.screenshot({ clip, scale: 'css' });
    const w = clip ? clip.width : viewport.width, h = clip ? clip.height : viewport.height;
    // Decoded here rather than in the page, whose main thread runs the game.
    return { w, h, data: cssPixels(png, w, h), x0: clip ? clip.x : 0, y0: clip ? clip.y : 0 };
  }
  function pixel(img, p) {
    const x = Math.round(p.x - img.x0), y = Math.round(p.y - img.y0);
    const i = (y * img.w + x) * 4;
    return [img.data[i], img.data[i + 1], img.data[i + 2]];
  }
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

  // The goal's marks beside the glass (arrows, white and grey on the warm background), from the
  // bottom one up.
  function marks(img) {
    const groups = [];
    for (let v = 0.3; v < 0.62; v += 0.002) {
      const [r, , b] = pixel(img, at(0.69, v));
      if (!(b > r - 25)) continue;
      const last = groups[groups.length - 1];
      if (last && v - last[last.length - 1] < 0.01) last.push(v);
      else groups.push([v]);
    }
    return groups.map((rows) => rows[Math.floor(rows.length / 2)]).reverse();
  }

  // Holds the glass until the juice reaches the goal's mark of this layer (found on the screen),
  // then lets go.
  async function pour(layer = 0) {
    const before = await screen('before-pour');
    const found = marks(before);
    if (!found.length) fail('the goal mark beside the glass');
    const mark = found[Math.min(layer, found.length - 1)];
    const probes = [0.4, 0.45, 0.5, 0.55, 0.6].flatMap((u) => [0.012, 0.02].map((dv) => at(u, mark + dv)));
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
      // Most of them: the tutorial's pointing hand or the straw may lie over some.
    if (probes.filter((p, i) => differs(pixel(img, p), reference[i])).length >= 0.6 * probes.length) break;
      if (Date.now() - start > 20000) {
        await screen('missing-the-juice-at-the-mark');
        fail('the juice reaching the mark');
      }
    }
    await humanGap(60);  // a person lets go a moment after seeing it
    await up(GLASS);
    const pourFrames = (await frameMark(page)) - frameFrom;
    return { holdMs: Date.now() - start, frameFrom, pourFrames };
  }

  const interstitialShown = (i) => share(i, 0.862, 0.088, 0.872, 0.102, isRed) > 0.5 && share(i, 0.15, 0.5, 0.85, 0.6, isCream) > 0.6;
  // The result window: a white card with the green Next button.
  const resultShown = (i) => share(i, 0.2, 0.3, 0.8, 0.5, isWhite) > 0.3 && share(i, 0.38, 0.73, 0.62, 0.75, isGreen) > 0.6;
  // The win window: the green "You win!" ribbon and the blue Continue button.
  const winShown = (i) => share(i, 0.21, 0.18, 0.27, 0.22, isGreen) > 0.5 && share(i, 0.34, 0.755, 0.66, 0.79, isBlue) > 0.35;

  // From the level's carousel (the start screen tapped away, or a later level) to the next level:
  // the hinted ingredient, a held pour, the result and win windows, Continue, the interstitial.
  // `itemChosen`: the player has picked the ingredient already.
  async function playFromCarousel(label, { swipeFirst = false, itemChosen = false, atWin } = {}) {
    let img = await waitForScreen('the ingredient carousel', carouselShown);
    if (swipeFirst) {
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
    const layers = Math.max(1, marks(img).length);
    let poured = null;
    for (let layer = 0; layer < layers; ++layer) {
      if (!itemChosen || layer > 0) {
        const hinted = hintedItem(img);
        if (hinted < 0) fail('the hinted ingredient glowing in the carousel');
        await tap(at(ITEMS[hinted], ITEM_V));
        await humanGap(700);
      }
      const layerPoured = await pour(layer);
      if (!poured) poured = layerPoured;
      if (layer + 1 < layers) {
        // The next layer's ingredient glows once this one has settled.
        await humanGap(900);
        img = await waitForScreen('the next layer\'s ingredient glowing', (i) => hintedItem(i) >= 0);
      }
    }
    poured.carousel = carousel;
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
    await waitForScreen('the win window', winShown);
    await humanGap(800);
    if (atWin) await atWin(poured);
    await screen(label + '-win');
    await tap(at(0.5, 0.769));
    // The interstitial of the local ad network (when it has an ad to show: its fill is a roll),
    // closed with its red X; then the next level.
    const img2 = await waitForScreen('the interstitial ad or the next level', (i) => interstitialShown(i) || carouselShown(i));
    poured.interstitial = interstitialShown(img2);
    if (poured.interstitial) {
      await humanGap(900);
      await screen(label + '-interstitial');
      await tap(at(0.902, 0.095));
    }
    return poured;
  }

  // `beforePlay()` runs just before the tap on Play; `atWin(poured)` once the win window is seen.
  async function playLevel(label, options = {}) {
    await waitForScreen('the start screen', startShown, 30000);
    await screen(label + '-start');
    if (options.beforePlay) await options.beforePlay();
    await tap(PLAY);
    return playFromCarousel(label, { swipeFirst: phone, ...options });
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

  // ---- numbers on the screen, read as a person reads them ----
  // The digits of the game's font are drawn in the page once; a number's glyphs on a screenshot
  // (cut apart at the empty columns) are each given the nearest of them.
  async function learnFont(ttf) {
    await page.evaluate(async (b64) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const face = new FontFace('blendora-test-digits', bytes.buffer);
      await face.load();
      document.fonts.add(face);
    }, Buffer.from(ttf).toString('base64'));
  }
  async function readNumber(u0, v0, u1, v1, { dark = false, name } = {}) {
    const a = at(u0, v0), b = at(u1, v1);
    const clip = { x: Math.floor(a.x), y: Math.floor(a.y), width: Math.ceil(b.x - a.x), height: Math.ceil(b.y - a.y) };
    const png = await page.screenshot(name ? { clip, path: path.join(out, `${String(++shots).padStart(2, '0')}-${name}.png`) } : { clip });
    return page.evaluate(async ([b64, dark]) => {
      const GW = 12, GH = 16;
      const lum = (d, i) => 0.3 * d[i] + 0.59 * d[i + 1] + 0.11 * d[i + 2];
      // Ink of a picture: the text's side of the midpoint between the background and the text.
      function inkOf(g, w, h, darkText) {
        const d = g.getImageData(0, 0, w, h).data, ls = [];
        for (let i = 0; i < d.length; i += 4) ls.push(lum(d, i));
        const sorted = ls.slice().sort((x, y) => x - y), median = sorted[sorted.length >> 1];
        const cut = darkText ? (median + sorted[0]) / 2 : (median + sorted[sorted.length - 1]) / 2;
        return ls.map((l) => (darkText ? l < cut : l > cut));
      }
      // Glyphs: the connected parts of the ink, apart from those touching the picture's edge (a
      // plate's rim, an icon cut by the box), smaller ones (dots, noise) and those inside another.
      function glyphs(ink, w, h) {
        const seen = new Uint8Array(w * h), found = [];
        for (let start = 0; start < w * h; ++start) {
          if (!ink[start] || seen[start]) continue;
          const f = { x0: w, x1: 0, y0: h, y1: 0, n: 0, edge: false }, stack = [start];
          seen[start] = 1;
          while (stack.length) {
            const i = stack.pop(), x = i % w, y = (i - x) / w;
            f.x0 = Math.min(f.x0, x); f.x1 = Math.max(f.x1, x + 1); f.y0 = Math.min(f.y0, y); f.y1 = Math.max(f.y1, y + 1); ++f.n;
            if (x === 0 || y === 0 || x === w - 1 || y === h - 1) f.edge = true;
            for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
              const nx = x + dx, ny = y + dy, j = ny * w + nx;
              if (nx >= 0 && ny >= 0 && nx < w && ny < h && ink[j] && !seen[j]) { seen[j] = 1; stack.push(j); }
            }
          }
          if (!f.edge) found.push(f);
        }
        const tallest = Math.max(0, ...found.map((f) => f.y1 - f.y0));
        return found
          .filter((f) => f.y1 - f.y0 >= 0.4 * tallest || f.x1 - f.x0 >= 0.4 * tallest)
          .filter((f) => !found.some((o) => o !== f && o.x0 <= f.x0 && o.x1 >= f.x1 && o.y0 <= f.y0 && o.y1 >= f.y1 && o.n > f.n))
          .sort((a, b) => a.x0 - b.x0);
      }
      function shape(ink, w, f) {
        const gw = f.x1 - f.x0, gh = f.y1 - f.y0, v = [];
        for (let gy = 0; gy < GH; ++gy)
          for (let gx = 0; gx < GW; ++gx) {
            let n = 0, hit = 0;
            for (let y = f.y0 + Math.floor((gy * gh) / GH); y < f.y0 + Math.max(Math.floor((gy * gh) / GH) + 1, Math.floor(((gy + 1) * gh) / GH)); ++y)
              for (let x = f.x0 + Math.floor((gx * gw) / GW); x < f.x0 + Math.max(Math.floor((gx * gw) / GW) + 1, Math.floor(((gx + 1) * gw) / GW)); ++x) {
                ++n;
                if (ink[y * w + x]) ++hit;
              }
            v.push(hit / Math.max(1, n));
          }
        return { v, aspect: gw / Math.max(1, gh), height: gh };
      }
      if (!self.blendoraTestDigits) {
        self.blendoraTestDigits = [];
        for (const ch of '0123456789+') {
          const c = new OffscreenCanvas(160, 160), g = c.getContext('2d');
          g.fillStyle = '#000'; g.fillRect(0, 0, 160, 160);
          g.fillStyle = '#fff'; g.font = '100px blendora-test-digits'; g.fillText(ch, 20, 120);
          const ink = inkOf(g, 160, 160, false), f = glyphs(ink, 160, 160)[0];
          self.blendoraTestDigits.push({ ch, ...shape(ink, 160, f) });
        }
      }
      const digitHeight = self.blendoraTestDigits[0].height;
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const w = bitmap.width, h = bitmap.height, c = new OffscreenCanvas(w, h), g = c.getContext('2d');
      g.drawImage(bitmap, 0, 0);
      const ink = inkOf(g, w, h, dark);
      const found = glyphs(ink, w, h);
      const tallest = Math.max(0, ...found.map((f) => f.y1 - f.y0));
      let text = '';
      for (const f of found) {
        const s = shape(ink, w, f);
        let best = null, bestScore = Infinity;
        for (const t of self.blendoraTestDigits) {
          // A plus is lower than a digit; a digit's height is the tallest glyph's.
          const heightMiss = Math.abs(s.height / tallest - (t.ch === '+' ? t.height / digitHeight : 1));
          let score = 4 * Math.abs(s.aspect - t.aspect) + 4 * heightMiss;
          for (let i = 0; i < s.v.length; ++i) score += Math.abs(s.v[i] - t.v[i]) / s.v.length;
          if (score < bestScore) { bestScore = score; best = t.ch; }
        }
        text += best;
      }
      return text;
    }, [png.toString('base64'), dark]);
  }

  async function load(url) {
    await page.goto(url);
    await page.waitForFunction(() => window.Module && Module.blendora && Module.blendora.firstFrameAt > 0, null, { timeout: 30000 });
  }
  async function reload() {
    await page.reload();
    await page.waitForFunction(() => Module.blendora.firstFrameAt > 0, null, { timeout: 30000 });
  }

  return {
    browser, context, page, log, viewport, phone, out, at, screen, pixel, share, waitForScreen,
    down, move, up, tap, swipe, jitter, PLAY, GLASS, ITEM_V, ITEMS, startShown, carouselShown,
    hintedItem, marks, pour, interstitialShown, resultShown, winShown, playFromCarousel, playLevel,
    TITLE, COINS, letters, difference, same, different, load, reload, learnFont, readNumber,
  };
}

// Writes figures.json (the result with the page's last log lines) and ends the process: non-zero
// with one line saying what was not seen.
export async function finish(player, result) {
  result.log = player.log.slice(-60);
  fs.writeFileSync(path.join(player.out, 'figures.json'), JSON.stringify(result, null, 2));
  await player.browser.close();
  if (result.error) {
    console.error('browser test: ' + result.error);
    process.exit(1);
  }
  console.log('browser test: ' + JSON.stringify({ ...result, log: undefined }));
}
