// The browser build's level against the desktop's: the same level of the autoplay player (headless
// backend, same seed) played once in Chromium and once by the native program; prints one line
// "BM_BrowserLevelFrame ... browser_ms_per_frame=.. native_ms_per_frame=.. ratio=.. figure_ratio".
//   node bench.mjs --url http://127.0.0.1:PORT/ --native build/release/blendora
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const url = option('--url', 'http://127.0.0.1:8080/');
const native = option('--native', 'build/release/blendora');
const levels = option('--levels', '3');
const run = ['--headless', '--autoplay', levels, '--seed', '7'];

const chromiumPath = option('--chromium', process.env.BLENDORA_CHROMIUM) ||
  execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
const page = await browser.newPage();
await page.goto(url + 'index.html?args=' + run.join(','));
await page.waitForFunction((n) => Module.blendora.printed.filter((p) => p.line.startsWith('{"level"')).length >= n,
  Number(levels), { timeout: 300000 });
const web = await page.evaluate(() => {
  const lines = Module.blendora.printed.filter((p) => p.line.startsWith('{"level"'));
  const frames = lines.reduce((n, p) => n + JSON.parse(p.line).frames, 0);
  return { ms: lines[lines.length - 1].at - Module.blendora.mainStartedAt, frames };
});
await browser.close();

const data = fs.mkdtempSync(path.join(os.tmpdir(), 'blendora-bench-'));
const start = process.hrtime.bigint();
const output = execFileSync(native, [...run, '--data-dir', data]).toString();
const nativeMs = Number(process.hrtime.bigint() - start) / 1e6;
fs.rmSync(data, { recursive: true, force: true });
const nativeFrames = output.split('\n').filter((l) => l.startsWith('{"level"'))
  .reduce((n, l) => n + JSON.parse(l).frames, 0);

const browserPerFrame = web.ms / web.frames, nativePerFrame = nativeMs / nativeFrames;
console.log(`BM_BrowserLevelFrame browser_ms_per_frame=${browserPerFrame.toFixed(4)} ` +
  `native_ms_per_frame=${nativePerFrame.toFixed(4)} frames=${web.frames}/${nativeFrames} ` +
  `ratio=${(browserPerFrame / nativePerFrame).toFixed(3)} figure_ratio`);
