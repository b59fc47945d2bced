// The browser test's second scenario: a new player, by mouse, goes through the game's other screens
// in the page, reading what they show: the day's reward of a fresh save, the prize wheel (a free
// spin, a spin unlocked by watching the local ad network's rewarded video, a skipped video), the
// coin shop's video, the glasses store, the settings, three levels (winning level 2 opens the store's
// web page in a new tab), and a visit the next day (the settings kept, the day's reward paid, a hint
// spent on level 4). The cross-promotion list comes from a server of this test on
// loopback, named by the page's settings: the page fetches it, refuses its hostile entries and,
// having no video decoder, never opens the video window.
//   node screens.mjs --url http://127.0.0.1:PORT/ --out DIR [--chromium PATH]
import http from 'node:http';
import { option, openPlayer, finish, fail, sleep, humanGap, colours, readPackage } from './lib.mjs';

const url = option('--url', 'http://127.0.0.1:8080/');
const out = option('--out', 'web-test-out/screens');
const { isGreen, isRed, isWhite } = colours;
const isOrange = ([r, g, b]) => r > 220 && g > 110 && g < 215 && r - b > 100 && g - b > 40;
const isGrey = ([r, g, b]) => Math.abs(r - g) < 14 && Math.abs(g - b) < 14 && r > 150 && r < 235;
const isPurple = ([r, g, b]) => b > g + 70 && r > g + 20;
const isDark = ([r, g, b]) => r + g + b < 120;
const isStraw = ([r, g, b]) => r > 190 && r > g + 70 && r > b + 50;

// ---- the promoted apps' server: a list with one good entry and hostile ones ----
const promo = { requests: [] };
const server = http.createServer((req, res) => {
  promo.requests.push(req.url);
  const cors = { 'Access-Control-Allow-Origin': '*' };
  if (req.url === '/ads/ads.json') {
    const base = `http://127.0.0.1:${server.address().port}/videos/`;
    const store = 'market://details?id=com.example.';
    const ads = [
      { id: 'berry_blast', name: 'Berry Blast', v: base + 'berry_blast.mp4', s: store + 'berry', m: store + 'berry' },
      { id: '../../prefs.db', name: 'Path', v: base + 'hostile-path.mp4', s: store + 'x', m: store + 'x' },
      { id: 'userinfo', name: 'User info', v: base.replace('http://', 'http://user:secret@') + 'hostile-userinfo.mp4', s: store + 'y', m: store + 'y' },
      { id: 'remote_http', name: 'Plain http', v: 'http://promo.example/videos/hostile-remote.mp4', s: store + 'z', m: store + 'z' },
      { id: 'berry_blast', name: 'Again', v: base + 'hostile-repeat.mp4', s: store + 'w', m: store + 'w' },
    ];
    res.writeHead(200, { ...cors, 'Content-Type': 'application/json' });
    res.end(JSON.stringify({ ads }));
  } else if (req.url.startsWith('/videos/')) {
    res.writeHead(200, { ...cors, 'Content-Type': 'video/mp4' });
    res.end(Buffer.alloc(4096, 7));  // not a video a decoder could open
  } else {
    res.writeHead(404, cors);
    res.end();
  }
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const promoHost = `127.0.0.1:${server.address().port}`;

// The page's settings name that server (as a release names its own): the packed first group is
// served with CrossPromotionConfig changed.
const pkg = await readPackage(url);
const promoConfig = JSON.parse(pkg.file('settings/CrossPromotionConfig.json').toString());
Object.assign(promoConfig, { _scheme: 'http', _host: promoHost });
const changed = pkg.withFile('settings/CrossPromotionConfig.json', JSON.stringify(promoConfig));
const dailyCoins = JSON.parse(pkg.file('settings/DailyRewardConfig.json').toString())._slots.find((s) => s._rewardType === 'Coins')._count;

const player = await openPlayer({ out, scale: 2 });
const { page, context, at, screen, share, waitForScreen, tap, down, up, jitter, readNumber } = player;
await context.route('**/assets-packed/manifest.json', (route) => route.fulfill({ json: changed.manifest }));
await context.route('**/assets-packed/changed-first-*.bin', (route) =>
  route.fulfill({ body: changed.parts[new URL(route.request().url()).pathname.split('/').pop()] }));
// The store's web page, without the network.
await context.route('https://play.google.com/**', (route) => route.fulfill({ contentType: 'text/html', body: '<title>store</title>' }));
const fetched = [];
page.on('request', (r) => {
  if (r.url().includes(promoHost)) fetched.push({ url: r.url(), type: r.resourceType() });
});
const tabs = [];
context.on('page', (p) => tabs.push(p));
// The device's vibration as the page asks for it (headless Chromium has no motor to feel).
await context.addInitScript(() => {
  window.blendoraTestVibrations = [];
  navigator.vibrate = (pattern) => (window.blendoraTestVibrations.push(pattern), true);
});
const vibrations = () => page.evaluate(() => window.blendoraTestVibrations.length);

// ---- what the screens show ----
const coins = () => readNumber(0.765, 0.133, 0.885, 0.163).then(Number);
const hints = () => readNumber(0.925, 0.19, 0.975, 0.222).then(Number);
const HINT_BUTTON = at(0.893, 0.236);
const WHEEL_BUTTON = at(0.893, 0.41), WHEEL_CLOSE = at(0.907, 0.055), SPIN = at(0.5, 0.705);
const wheelShown = (i) => share(i, 0.2, 0.09, 0.8, 0.13, isOrange) > 0.3;
const spinButton = (i) => {
  const box = [0.33, 0.69, 0.67, 0.72];
  if (share(i, ...box, isGreen) > 0.5) return 'spin';
  if (share(i, ...box, isOrange) > 0.5) return 'video';
  if (share(i, ...box, isGrey) > 0.5) return 'off';
  return 'none';
};
const wheelClosable = (i) => share(i, 0.885, 0.035, 0.93, 0.075, isRed) > 0.2;
const videoShown = (i) => share(i, 0.05, 0.02, 0.95, 0.2, isDark) > 0.9 && share(i, 0.3, 0.835, 0.7, 0.855, isGrey) > 0.4;
const SKIP = at(0.5, 0.846);
const topSector = () => readNumber(0.43, 0.28, 0.57, 0.315, { dark: true }).then(Number);

// Waits for the ad network's rewarded video to come up after `open()`; a video that is not there
// yet or fails to show (the network's fill and failures are rolls) is asked for again, as a person
// taps again. True once the video shows.
async function startVideo(ready, open, what) {
  for (let attempt = 0; attempt < 4; ++attempt) {
    await waitForScreen(what + ' ready for a video', ready, 30000);
    await humanGap(500);
    await open();
    const until = Date.now() + 4000;
    while (Date.now() < until) {
      if (videoShown(await screen())) return;
      await sleep(150);
    }
  }
  fail(`${what}: the rewarded video did not show`);
}
async function watchToEnd(label) {
  await screen(label + '-video');
  await waitForScreen('the end of the rewarded video', (i) => !videoShown(i), 20000);
}
// A spin, from the tap to the reward: the close button comes back once the wheel has stopped and
// paid. Returns the sector under the pointer.
async function spin(label) {
  await tap(SPIN);
  await waitForScreen('the wheel turning', (i) => !wheelClosable(i), 5000);
  await waitForScreen('the wheel stopped and its reward paid', wheelClosable, 20000);
  await screen(label + '-reward');
  return topSector();
}
async function openWheel(label) {
  await tap(WHEEL_BUTTON);
  const img = await waitForScreen('the prize wheel', wheelShown);
  await humanGap(600);
  await screen(label);
  return img;
}
async function closeWheel() {
  await humanGap(500);
  await tap(WHEEL_CLOSE);
  await waitForScreen('the level after the wheel', (i) => !wheelShown(i) && player.carouselShown(i));
  await humanGap(400);
}

const result = { url, promoHost };
try {
  const t0 = Date.now();
  await player.load(url);
  await player.learnFont(pkg.file('fonts/game_bold.ttf'));
  await waitForScreen('the start screen', player.startShown, 30000);
  await humanGap(500);
  await tap(player.PLAY);
  await waitForScreen('the ingredient carousel', player.carouselShown);
  await humanGap(800);
  await screen('level1');

  // The day's reward of a fresh save.
  const c0 = await coins();
  result.freshSave = { coins: c0, hints: await hints() };
  if (c0 !== dailyCoins) fail(`a fresh save shows ${c0} coins, not the day's ${dailyCoins}`);

  // The prize wheel: today's free spin.
  await openWheel('wheel');
  if (spinButton(await screen()) !== 'spin') fail('the free spin of a new player');
  const s1 = await spin('wheel-free');
  await closeWheel();
  const c1 = await coins();
  result.freeSpin = { sector: s1, coins: c1 };
  if (c1 !== c0 + s1) fail(`after the free spin on ${s1}: ${c1} coins, not ${c0 + s1}`);

  // A spin unlocked by a rewarded video watched to its end.
  await openWheel('wheel-again');
  await startVideo((i) => spinButton(i) === 'video', () => tap(SPIN), 'the wheel');
  await watchToEnd('wheel');
  await waitForScreen('the spin unlocked by the video', (i) => wheelShown(i) && spinButton(i) === 'spin');
  await humanGap(500);
  const s2 = await spin('wheel-video');
  await closeWheel();
  const c2 = await coins();
  result.videoSpin = { sector: s2, coins: c2 };
  if (c2 !== c1 + s2) fail(`after the video's spin on ${s2}: ${c2} coins, not ${c1 + s2}`);

  // A skipped video unlocks nothing, and the game goes on.
  await openWheel('wheel-skip');
  await startVideo((i) => spinButton(i) === 'video', () => tap(SPIN), 'the wheel');
  await humanGap(1200);
  await tap(SKIP);
  const skipped = await waitForScreen('the wheel after the skipped video', (i) => !videoShown(i) && wheelShown(i));
  await sleep(1000);
  const after = await screen('wheel-skipped');
  if (spinButton(after) === 'spin') fail('a skipped video unlocked a spin');
  if ((await topSector()) !== s2) fail('the wheel turned after a skipped video');
  result.skippedVideo = { button: spinButton(skipped) };
  await closeWheel();
  if ((await coins()) !== c2) fail('coins changed after a skipped video');
  // A press on the glass reaches the game: juice goes in.
  const hinted = player.hintedItem(await screen());
  if (hinted < 0) fail('the hinted ingredient after the wheel');
  await tap(at(player.ITEMS[hinted], player.ITEM_V));
  await humanGap(600);
  const glassBefore = await screen();
  await down(jitter(player.GLASS, 3));
  await humanGap(500);
  await up(player.GLASS);
  await humanGap(800);
  const glassAfter = await screen('glass-pressed');
  let poured = 0;
  for (let v = 0.57; v <= 0.61; v += 0.005)
    for (let u = 0.4; u <= 0.6; u += 0.01) if (colours.differs(player.pixel(glassAfter, at(u, v)), player.pixel(glassBefore, at(u, v)))) ++poured;
  if (poured < 20) fail('the press on the glass after the wheel poured nothing');

  // The coin shop: a video for coins.
  const c3 = await coins();
  await tap(at(0.933, 0.148));
  const shopShown = (i) => share(i, 0.54, 0.505, 0.8, 0.545, isPurple) > 0.4;
  await waitForScreen('the coin shop', shopShown);
  await humanGap(700);
  await screen('shop');
  const lot = Number(await readNumber(0.19, 0.53, 0.42, 0.57, { dark: true }).then((t) => t.replace('+', '')));
  await startVideo(shopShown, () => tap(at(0.667, 0.524)), 'the shop');
  await watchToEnd('shop');
  await waitForScreen('the level after the shop', (i) => !shopShown(i) && player.carouselShown(i));
  await humanGap(600);
  const c4 = await coins();
  result.shop = { lot, coins: c4 };
  if (c4 !== c3 + lot) fail(`after the shop's video for ${lot}: ${c4} coins, not ${c3 + lot}`);

  // The glasses store, through the side panel: its prices, and a glass bought and put on.
  await tap(at(0.04, 0.53));
  await humanGap(900);
  await tap(at(0.093, 0.575));
  const storeShown = (i) => share(i, 0.3, 0.165, 0.7, 0.195, isOrange) > 0.3 && share(i, 0.15, 0.5, 0.85, 0.52, isWhite) > 0.5;
  await waitForScreen('the glasses store', storeShown);
  await humanGap(800);
  await screen('store');
  const STRAW_GLASS = at(0.395, 0.375);
  const price = Number(await readNumber(0.35, 0.447, 0.48, 0.475));
  const strawBefore = share(await screen(), 0.52, 0.31, 0.68, 0.58, isStraw);
  result.store = { price, coins: c4 };
  if (!(price > 0)) fail('the price of the glass with the straw');
  if (c4 >= price) {
    await tap(STRAW_GLASS);
    await humanGap(900);
    await screen('store-bought');
    await tap(STRAW_GLASS);
    await humanGap(900);
    await tap(at(0.913, 0.19));
    await waitForScreen('the level after the store', (i) => !storeShown(i) && player.carouselShown(i));
    await humanGap(600);
    const c5 = await coins();
    result.store.after = c5;
    if (c5 !== c4 - price) fail(`after buying the glass for ${price}: ${c5} coins, not ${c4 - price}`);
    const level = await screen('glass-dressed');
    result.store.straw = [strawBefore, share(level, 0.52, 0.31, 0.68, 0.58, isStraw)];
    if (!(result.store.straw[1] > strawBefore + 0.02)) fail('the bought glass on the level');
  } else {
    await tap(at(0.913, 0.19));
    await waitForScreen('the level after the store', (i) => !storeShown(i) && player.carouselShown(i));
  }

  // Settings: sound and vibration off.
  const GEAR = at(0.893, 0.325);
  const settingsShown = (i) => share(i, 0.3, 0.24, 0.7, 0.27, isOrange) > 0.3 && share(i, 0.2, 0.43, 0.8, 0.45, isWhite) > 0.3;
  const TOGGLES = { sound: 0.396, vibration: 0.5 };
  // A switch is on with its knob at the right and "ON" in green beside it.
  const switched = (i, v) => {
    const on = share(i, 0.755, v - 0.008, 0.78, v + 0.008, isWhite) > 0.6 && share(i, 0.56, v - 0.01, 0.62, v + 0.01, isGreen) > 0.05;
    const off = share(i, 0.66, v - 0.008, 0.685, v + 0.008, isWhite) > 0.6 && share(i, 0.54, v - 0.01, 0.62, v + 0.01, isRed) > 0.05;
    return on ? 'on' : off ? 'off' : 'unclear';
  };
  const vibratedWhileOn = await vibrations();
  if (!vibratedWhileOn) fail('no vibration asked of the browser while vibration is on');
  await tap(GEAR);
  let img = await waitForScreen('the settings', settingsShown);
  await humanGap(700);
  for (const [name, v] of Object.entries(TOGGLES)) if (switched(img, v) !== 'on') fail(`${name} is not on for a new player`);
  for (const v of Object.values(TOGGLES)) {
    await tap(at(0.722, v));
    await humanGap(700);
  }
  img = await waitForScreen('sound and vibration switched off', (i) => Object.values(TOGGLES).every((v) => switched(i, v) === 'off'));
  await screen('settings-off');
  await tap(at(0.851, 0.265));
  await waitForScreen('the level after the settings', (i) => !settingsShown(i) && player.carouselShown(i));
  const vibratedAtOff = await vibrations();

  // Levels 1 to 3 played; winning level 2 opens the store's page in a new tab.
  const levels = {};
  for (const level of [1, 2, 3]) {
    const tabsBefore = tabs.length;
    const played = await player.playFromCarousel('level' + level, { itemChosen: level === 1 });
    levels[level] = { interstitial: played.interstitial, newTabs: tabs.slice(tabsBefore).map((p) => p.url()) };
    if (level === 2) {
      const until = Date.now() + 5000;
      while (tabs.length === tabsBefore && Date.now() < until) await sleep(100);
      levels[2].newTabs = tabs.slice(tabsBefore).map((p) => p.url());
      if (!levels[2].newTabs.some((u) => u.startsWith('https://play.google.com/store/apps/details?id=')))
        fail(`winning level 2 opened no store page in a new tab (${JSON.stringify(levels[2].newTabs)})`);
      // The store's tab came to the front; the player goes back to the game. A page left behind it
      // gets hardly any animation frames, so a level played there pours a few drops in 20 s.
      await page.bringToFront();
    } else if (tabs.length !== tabsBefore) fail(`winning level ${level} opened a tab`);
  }
  result.levels = levels;
  result.vibrations = { whileOn: vibratedWhileOn, afterOff: (await vibrations()) - vibratedAtOff };
  if (result.vibrations.afterOff) fail('the page vibrated with vibration switched off');
  await page.bringToFront();

  // The next day: the settings are as they were left, and the day's reward is paid.
  await waitForScreen('level 4', player.carouselShown);
  await humanGap(800);
  const c6 = await coins();
  const h5 = await hints();
  await sleep(1500);  // the last save's write to IndexedDB
  await page.clock.install({ time: Date.now() + 25 * 3600 * 1000 });
  await player.reload();
  await player.learnFont(pkg.file('fonts/game_bold.ttf'));
  await waitForScreen('the start screen the next day', player.startShown, 30000);
  await humanGap(500);
  await tap(player.PLAY);
  await waitForScreen('level 4 the next day', player.carouselShown);
  await humanGap(800);
  await screen('next-day');
  result.nextDay = { coins: await coins(), hints: await hints() };
  if (result.nextDay.coins !== c6 + dailyCoins) fail(`the next day: ${result.nextDay.coins} coins, not ${c6 + dailyCoins}`);
  if (result.nextDay.hints !== h5 + 1) fail(`the next day: ${result.nextDay.hints} hints, not ${h5 + 1}`);
  await tap(GEAR);
  img = await waitForScreen('the settings the next day', settingsShown);
  await humanGap(700);
  await screen('settings-next-day');
  for (const [name, v] of Object.entries(TOGGLES)) if (switched(img, v) !== 'off') fail(`${name} is not off after the reload`);

  // A hint on level 4: the badge counts one down and the goal's marks show beside the glass.
  await tap(at(0.851, 0.265));
  await waitForScreen('level 4 after the settings', (i) => !settingsShown(i) && player.carouselShown(i));
  await humanGap(700);
  const marksBefore = player.marks(await screen('hint-before')).length;
  const hintsBefore = await hints();
  await tap(HINT_BUTTON);
  img = await waitForScreen("the hint's marks beside the glass", (i) => player.marks(i).length > marksBefore);
  await humanGap(600);
  await screen('hint-shown');
  result.hint = { hints: [hintsBefore, await hints()], marks: [marksBefore, player.marks(img).length] };
  if (result.hint.hints[1] !== hintsBefore - 1) fail(`a hint spent: ${result.hint.hints[1]} hints left, not ${hintsBefore - 1}`);

  // The cross-promotion list: fetched by the page, its hostile entries refused, nothing shown.
  result.promo = { fetched, served: promo.requests };
  const list = fetched.filter((f) => f.url.endsWith('/ads/ads.json'));
  if (!list.length || !list.every((f) => f.type === 'fetch')) fail('the cross-promotion list fetched by the page');
  if (!promo.requests.includes('/videos/berry_blast.mp4')) fail("the list's good video was not asked for");
  const hostile = promo.requests.filter((r) => r.includes('hostile'));
  if (hostile.length) fail(`hostile entries of the list were fetched: ${hostile.join(', ')}`);
  const printed = player.log.join('\n');
  for (const line of ['its id is not a plain file name', 'Video ad userinfo skipped', 'Video ad remote_http skipped', 'Video ad berry_blast skipped: its id repeats'])
    if (!printed.includes(line)) fail(`the page did not log: ${line}`);
  result.wallMs = Date.now() - t0;
} catch (e) {
  result.error = e.message;
}
server.close();
await finish(player, result);
