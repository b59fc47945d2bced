// Screenshots decoded here in Node rather than in the page: decoding a whole screenshot in the
// page took its main thread for half a second at a time (a held-up game between frames, and
// garbage for its collector), which disturbed the frames the test measures.
import zlib from 'node:zlib';

// The pixels of an 8-bit RGB or RGBA PNG (not interlaced, as Chromium writes them), as
// { width, height, channels, data }.
export function decodePng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let at = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colour = body[9], interlace = body[12];
      if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0)
        throw new Error(`PNG of depth ${depth}, colour type ${colour}, interlace ${interlace}: not read here`);
      channels = colour === 6 ? 4 : 3;
    } else if (type === 'IDAT') idat.push(body);
    else if (type === 'IEND') break;
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const data = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = y * stride;
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? data[out + x - channels] : 0;
      const b = y > 0 ? data[out - stride + x] : 0;
      const c = x >= channels && y > 0 ? data[out - stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      data[out + x] = v & 255;
    }
  }
  return { width, height, channels, data };
}

// The screenshot as RGBA pixels of `w` x `h` (CSS pixels), sampled as the page's own drawImage
// scales a picture (bilinear, at each CSS pixel's centre: a phone's screenshot has three device
// pixels to each side, and its middle one is taken).
export function cssPixels(buffer, w, h) {
  const png = decodePng(buffer);
  const kx = png.width / w, ky = png.height / h;
  const out = new Uint8ClampedArray(w * h * 4);
  const clamp = (v, n) => Math.min(n - 1, Math.max(0, v));
  for (let y = 0; y < h; ++y) {
    const sy = clamp((y + 0.5) * ky - 0.5, png.height);
    const y0 = Math.floor(sy), y1 = Math.min(png.height - 1, y0 + 1), fy = sy - y0;
    for (let x = 0; x < w; ++x) {
      const sx = clamp((x + 0.5) * kx - 0.5, png.width);
      const x0 = Math.floor(sx), x1 = Math.min(png.width - 1, x0 + 1), fx = sx - x0;
      const o = (y * w + x) * 4;
      for (let c = 0; c < 3; ++c) {
        const p = (yy, xx) => png.data[(yy * png.width + xx) * png.channels + c];
        const top = p(y0, x0) * (1 - fx) + p(y0, x1) * fx;
        const bottom = p(y1, x0) * (1 - fx) + p(y1, x1) * fx;
        out[o + c] = Math.round(top * (1 - fy) + bottom * fy);
      }
      out[o + 3] = 255;
    }
  }
  return out;
}
