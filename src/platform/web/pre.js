// The page's side of the browser build: loading the code and assets in parts, the data folder in
// IndexedDB, the save's owner tab, fetch for the game's HTTP client, and the frame figures the browser test reads (Module.blendora).
(function () {
  var B = (Module.blendora = {
    failedSyncs: 0,
    syncs: 0,
    syncing: false,
    syncAgain: false,
    holdsSave: false,
    mounted: false,
    frames: [],       // each frame's work time (ms)
    frameWork: [],    // beside each: what the frame did (see recordFrame)
    between: [],      // the page's own work since the last frame
    firstFrameAt: 0,
  });

  // Command line from the address (index.html?args=--headless,--autoplay,1 for the benchmark);
  // a run of the autoplay player has every frame set fetched before it starts.
  var query = new URLSearchParams(location.search).get('args');
  if (query) Module.arguments = query.split(',');
  var autoplay = (Module.arguments || []).indexOf('--autoplay') >= 0;
  B.printed = [];
  Module.onRuntimeInitialized = function () {
    B.mainStartedAt = performance.now();
  };
  Module.print = function (line) {
    B.printed.push({ at: performance.now(), line: line });
    console.log(line);
  };

  B.notice = function (text) {
    var el = document.getElementById('notice');
    if (el) {
      el.textContent = text;
      el.hidden = false;
    }
    console.warn('blendora: ' + text);
  };

  function progress(done, total) {
    var bar = document.getElementById('progress');
    if (!bar) return;
    bar.hidden = done >= total;
    var fill = bar.firstElementChild;
    if (fill) fill.style.width = Math.round((100 * done) / Math.max(total, 1)) + '%';
  }

  // ---- code and assets, in parts under 512 KiB ----
  function fetchParts(base, names, gzipped, onPart) {
    return Promise.all(
      names.map(function (name) {
        return fetch(base + name).then(function (r) {
          if (!r.ok) throw new Error(base + name + ': HTTP ' + r.status);
          return r.arrayBuffer().then(function (b) {
            if (onPart) onPart(b.byteLength);
            return b;
          });
        });
      })
    ).then(function (parts) {
      var joined = new Blob(parts);
      if (!gzipped) return joined.arrayBuffer();
      return new Response(joined.stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
    }).then(function (b) { return new Uint8Array(b); });
  }

  // What the page has fetched so far (the browser's own count of bytes on the wire).
  B.bytesTransferred = function () {
    var n = 0;
    performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
      .forEach(function (e) { n += e.transferSize || 0; });
    return n;
  };

  var manifest = fetch('assets-packed/manifest.json').then(function (r) {
    if (!r.ok) throw new Error('assets-packed/manifest.json: HTTP ' + r.status);
    return r.json();
  });

  function install(m, group, bytes) {
    m.files.forEach(function (f) {
      if (f.group !== group.name) return;
      var path = '/assets/' + f.path;
      FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
      FS.writeFile(path, bytes.subarray(f.offset, f.offset + f.size));
    });
  }

  // The frame sets: the one the game asks for first, then (once the first one asked for is in,
  // so that the first level does not wait behind the others) the rest, one at a time.
  var sets = { queue: [], byFolder: {}, running: 0, background: false };
  B.sets = { installed: 0, total: 0, firstWantedAt: 0, firstReadyAt: 0, firstReadyBytes: 0 };
  function pumpSets() {
    if (sets.running > 0 || !sets.queue.length) return;
    var g = sets.queue.shift();
    if (g.state !== 'queued') return pumpSets();
    g.state = 'loading';
    sets.running++;
    fetchParts('assets-packed/', g.parts, g.gzip)
      .then(function (bytes) {
        var t = performance.now();
        install(sets.manifest, g, bytes);
        B.between.push({ what: 'set ' + g.name, ms: performance.now() - t, bytes: bytes.length });
        g.state = 'in';
        B.sets.installed++;
        if (g.wanted && !B.sets.firstReadyAt) {
          B.sets.firstReadyAt = performance.now();
          B.sets.firstReadyBytes = B.bytesTransferred();
          sets.background = true;
        }
      })
      .catch(function (e) {
        g.state = 'queued';  // asked for again on the game's next look
        console.error('blendora: ' + g.name + ' not loaded: ' + e.message);
      })
      .then(function () {
        sets.running--;
        if (sets.background || sets.queue.some(function (q) { return q.wanted && q.state === 'queued'; }))
          pumpSets();
      });
  }
  B.want = function (folder) {
    var g = sets.byFolder[folder.replace(/^\/assets\//, '').replace(/\/+$/, '')];
    if (!g || g.state !== 'queued') return;
    if (!B.sets.firstWantedAt) B.sets.firstWantedAt = performance.now();
    g.wanted = true;
    sets.queue = [g].concat(sets.queue.filter(function (q) { return q !== g; }));
    pumpSets();
  };

  Module.instantiateWasm = function (imports, done) {
    fetch('wasm/manifest.json')
      .then(function (r) { return r.json(); })
      .then(function (m) { return fetchParts('wasm/', m.parts, m.gzip); })
      .then(function (bytes) { return WebAssembly.instantiate(bytes, imports); })
      .then(function (out) { done(out.instance, out.module); })
      .catch(function (e) { B.notice('The game could not be loaded: ' + e.message); });
    return {};
  };

  // The save belongs to one tab at a time: a second tab of the game reads it but never writes it.
  function takeSave() {
    if (!navigator.locks) return Promise.resolve(true);
    return new Promise(function (resolve) {
      navigator.locks.request('blendora-save', { ifAvailable: true }, function (lock) {
        resolve(!!lock);
        return lock ? new Promise(function () {}) : undefined;  // held while the tab lives
      });
    });
  }

  Module.preRun = (Module.preRun || []).concat([
    function () {
      addRunDependency('blendora-assets');
      manifest
        .then(function (m) {
          var first = m.groups[0], got = 0, total = 0;
          first.parts.forEach(function () { total++; });
          progress(0, total);
          sets.manifest = m;
          m.groups.slice(1).forEach(function (g) {
            g.state = 'queued';
            sets.byFolder[g.name] = g;
            sets.queue.push(g);
          });
          B.sets.total = sets.queue.length;
          return fetchParts('assets-packed/', first.parts, first.gzip, function () {
            progress(++got, total);
          }).then(function (bytes) {
            install(m, first, bytes);
            if (!autoplay) return;
            return Promise.all(sets.queue.splice(0).map(function (g) {
              return fetchParts('assets-packed/', g.parts, g.gzip).then(function (b) {
                install(m, g, b);
                g.state = 'in';
              });
            }));
          }).then(function () {
            removeRunDependency('blendora-assets');
          });
        })
        .catch(function (e) { B.notice('The game could not be loaded: ' + e.message); });

      addRunDependency('blendora-save');
      FS.mkdir('/data');
      FS.mount(IDBFS, {}, '/data');
      takeSave().then(function (holds) {
        FS.syncfs(true, function (err) {
          if (err) {
            // Unread is not empty: nothing is written over the stored progress.
            B.holdsSave = false;
            B.notice('Saved progress could not be read: progress made now is not saved.');
          } else {
            B.holdsSave = holds;
            if (!holds) B.notice('The game is open in another tab: progress made here is not saved.');
          }
          B.mounted = true;
          removeRunDependency('blendora-save');
        });
      });
    },
  ]);

  // Asked for by a commit inside a frame: the sync (which walks the folder at once) runs as a task of
  // its own right after that frame rather than in it.
  B.syncData = function () {
    if (!B.holdsSave || !B.mounted) return;
    if (B.syncing) {
      B.syncAgain = true;
      return;
    }
    if (B.syncSoon) return;
    B.syncSoon = true;
    setTimeout(function () {
      B.syncSoon = false;
      syncNow();
    }, 0);
  };
  function syncNow() {
    B.syncing = true;
    var t = performance.now();
    FS.syncfs(false, function (err) {
      B.syncing = false;
      ++B.syncs;
      if (err) {
        ++B.failedSyncs;
        console.error('blendora: progress not written to IndexedDB: ' + err);
      }
      if (B.syncAgain) {
        B.syncAgain = false;
        B.syncData();
      }
    });
    B.between.push({ what: 'sync', ms: performance.now() - t });
  }

  // One frame: its work time, and (in frameWork) when it started, the time since the frame before
  // started, the milliseconds and count of each part of its work that ran, and the page's own
  // work between the two frames.
  B.recordFrame = function (ms, parts) {
    var now = performance.now(), work = { at: now - ms, gap: B.lastFrameAt ? now - ms - B.lastFrameAt : 0 };
    B.lastFrameAt = now - ms;
    var n = parts ? parts.length / 2 : 0;
    for (var p = 0; p < n; ++p)
      if (parts[n + p]) work[B.partNames[p]] = [Math.round(parts[p] * 100) / 100, parts[n + p]];
    if (B.between.length) {
      work.between = B.between;
      B.between = [];
    }
    B.frameWork.push(work);
    if (!B.firstFrameAt) {
      B.firstFrameAt = performance.now();
      // Nothing asked for within a few seconds: the frame sets come in the background anyway.
      setTimeout(function () {
        sets.background = true;
        pumpSets();
      }, 5000);
    }
    B.frames.push(ms);
    if (B.frames.length > 200000) {
      B.frames.splice(0, 100000);
      B.frameWork.splice(0, 100000);
    }
  };

  // ---- HTTP for the game's client ----
  B.fetch = function (id, url, maxBytes, timeoutMs, stallMs) {
    var ctl = new AbortController();
    var why = '';
    var total = setTimeout(function () { why = 'timed out'; ctl.abort(); }, timeoutMs);
    var stall = 0;
    function waitForBytes() {
      clearTimeout(stall);
      stall = setTimeout(function () { why = 'no data for ' + stallMs / 1000 + ' s'; ctl.abort(); }, stallMs);
    }
    function finish(status, failed, bytes, error) {
      clearTimeout(total);
      clearTimeout(stall);
      var size = bytes ? bytes.length : 0;
      var body = _malloc(Math.max(size, 1));
      if (size) HEAPU8.set(bytes, body);
      var errorLength = lengthBytesUTF8(error) + 1;
      var text = _malloc(errorLength);
      stringToUTF8(error, text, errorLength);
      Module._blendora_fetch_done(id, status, failed, body, size, text);
      _free(body);
      _free(text);
    }
    waitForBytes();
    fetch(url, { signal: ctl.signal, redirect: 'follow', credentials: 'omit', cache: 'no-store' })
      .then(function (r) {
        if (url.indexOf('https:') === 0 && r.url.indexOf('https:') !== 0)
          throw new Error('redirected from https to plain http');
        var reader = r.body.getReader(), chunks = [], n = 0;
        function next() {
          return reader.read().then(function (step) {
            if (step.done) return;
            n += step.value.length;
            chunks.push(step.value);
            if (n > maxBytes) {
              ctl.abort();
              return;
            }
            waitForBytes();
            return next();
          });
        }
        return next().then(function () {
          var all = new Uint8Array(n), at = 0;
          chunks.forEach(function (c) { all.set(c, at); at += c.length; });
          finish(r.status, 0, all, '');
        });
      })
      .catch(function (e) { finish(0, 1, null, why || (e && e.message) || 'network error'); });
  };

  // No context menu, page zoom or scroll while playing.
  document.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  ['gesturestart', 'dblclick'].forEach(function (type) {
    document.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
  });
  document.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });
})();
