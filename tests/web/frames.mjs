// Frame figures of the browser build for the browser test: the work times of a stretch of frames
// (the pour), the slow ones with what the game did in them (Module.blendora.frameWork, filled by
// the page), and optionally a DevTools trace of the same stretch, which tells a frame's wall time
// from the time its thread really ran (a frame made slow by other processes taking the CPU) and
// shows the page's garbage collections.

// Frames slower than this are listed with what they did.
export const SLOW_MS = 8;

export function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

export function spread(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  if (!sorted.length) return { n: 0 };
  const round = (x) => Math.round(x * 100) / 100;
  return {
    n: sorted.length,
    p50Ms: round(percentile(sorted, 50)),
    p99Ms: round(percentile(sorted, 99)),
    worstMs: round(sorted[sorted.length - 1]),
  };
}

// Where the page's frame records stand now (the first frame of a stretch).
export const frameMark = (page) => page.evaluate(() => Module.blendora.frames.length);

// The frames from `from` on: their work times and what each slow one did.
export async function framesSince(page, from) {
  return page.evaluate((from) => {
    const b = Module.blendora;
    return { times: b.frames.slice(from), work: b.frameWork.slice(from) };
  }, from);
}

// `traced` (perFrame of stopTrace, for the same frames) adds each frame's thread time: how long
// the page's thread really ran in it, against its wall time when other processes took the CPU.
export function frameFigures({ times, work }, traced) {
  const slow = [];
  times.forEach((ms, i) => {
    if (ms > SLOW_MS)
      slow.push({ index: i, ms: Math.round(ms * 100) / 100, threadMs: traced && traced[i] ? traced[i].threadMs : undefined, ...work[i], at: undefined });
  });
  // The time between frame starts: a frame the browser delivered late (whatever held it up).
  const gaps = work.map((w) => w.gap).filter((g) => g > 0);
  // Work per fixed step: a frame delivered late runs several steps to keep the game's time.
  const perStep = work.map((w, i) => (w.steps && w.steps[1] > 1 ? times[i] / w.steps[1] : times[i]));
  const figures = { ...spread(times), gaps: spread(gaps), perStep: spread(perStep), slow };
  if (traced) figures.thread = spread(traced.filter((t) => t && t.threadMs !== undefined).map((t) => t.threadMs));
  return figures;
}

// ---- a DevTools trace of the page's main thread ----
const CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'v8.execute', 'blink.user_timing'];

// The page's clock (performance.now) against the trace's: a mark made once tracing runs.
const MARK = 'blendora-trace-start';
export async function startTrace(browser, page) {
  await browser.startTracing(page, { categories: CATEGORIES, screenshots: false });
  return page.evaluate((name) => performance.mark(name).startTime, MARK);
}

// The animation frames of the trace (the game's frames) against their thread time, and the
// collections and long tasks of the page's main thread.
// With `pageFrames` ({ times, work } of framesSince) and `markAt` (what startTrace returned), each
// slow page frame gets the wall and thread time of its animation frame in the trace.
export async function stopTrace(browser, file, pageFrames, markAt) {
  const buffer = await browser.stopTracing();
  if (file) (await import('node:fs')).writeFileSync(file, buffer);
  const events = JSON.parse(buffer.toString()).traceEvents || [];
  const main = new Set();
  for (const e of events)
    if (e.ph === 'M' && e.name === 'thread_name' && e.args && e.args.name === 'CrRendererMain') main.add(`${e.pid}:${e.tid}`);
  const onMain = events.filter((e) => main.has(`${e.pid}:${e.tid}`) && e.ph === 'X' && e.dur !== undefined);
  const gcNames = /^(MinorGC|MajorGC|V8\.GC_.*|V8\.GCScavenger|V8\.GCCompactor|BlinkGC\..*)$/;
  const gcs = onMain.filter((e) => gcNames.test(e.name));
  const inside = (outer, e) => e.ts >= outer.ts && e.ts + e.dur <= outer.ts + outer.dur && e.tid === outer.tid;
  const ms = (us) => Math.round(us / 10) / 100;
  const frames = onMain.filter((e) => e.name === 'FireAnimationFrame');
  const frameList = frames.map((f) => ({
    wallMs: ms(f.dur),
    threadMs: f.tdur !== undefined ? ms(f.tdur) : undefined,
    gcMs: ms(gcs.filter((g) => inside(f, g) && (g.name === 'MinorGC' || g.name === 'MajorGC')).reduce((s, g) => s + g.dur, 0)),
  }));
  const slow = frameList.filter((f) => f.wallMs > SLOW_MS);
  // Main-thread tasks that are not animation frames but long enough to hold one up.
  const tasks = onMain.filter((e) => e.name === 'RunTask' && e.dur > SLOW_MS * 1000);
  const longOther = tasks
    .filter((t) => !frames.some((f) => inside(t, f)))
    .map((t) => {
      const named = onMain.filter((e) => inside(t, e) && e !== t && e.dur > 1000).map((e) => e.name);
      return { wallMs: ms(t.dur), threadMs: t.tdur !== undefined ? ms(t.tdur) : undefined, what: [...new Set(named)].slice(0, 6) };
    });
  const mark = events.find((e) => e.name === MARK && e.ts);
  // Each page frame's animation frame: its wall and thread time (undefined when not found).
  const perFrame = [];
  if (mark && pageFrames && markAt !== undefined) {
    const offsetUs = mark.ts - markAt * 1000;
    pageFrames.times.forEach((workMs, i) => {
      const startUs = pageFrames.work[i].at * 1000 + offsetUs;
      const f = frames.find((f) => f.ts <= startUs + 200 && startUs <= f.ts + f.dur);
      perFrame.push(f ? { wallMs: ms(f.dur), threadMs: f.tdur !== undefined ? ms(f.tdur) : undefined } : undefined);
    });
  }
  return {
    perFrame,
    animationFrames: frames.length,
    wall: spread(frameList.map((f) => f.wallMs)),
    thread: spread(frameList.filter((f) => f.threadMs !== undefined).map((f) => f.threadMs)),
    collections: {
      minor: gcs.filter((g) => g.name === 'MinorGC').length,
      major: gcs.filter((g) => g.name === 'MajorGC').length,
      worstMs: ms(Math.max(0, ...gcs.filter((g) => g.name === 'MinorGC' || g.name === 'MajorGC').map((g) => g.dur))),
    },
    slow,
    longOther,
  };
}
