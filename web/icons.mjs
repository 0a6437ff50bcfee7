// The game's icons, drawn at build time: a red motorbike seen from the side with its rider
// and a passenger riding pillion, on the menus' dark blue, in the colours the game draws
// with (the bike's red, the reward gold, the buttons' blue). Written as PNG files, and a
// favicon.ico holding PNGs.
import { deflateSync } from 'node:zlib';

const rgb = (r, g, b) => [Math.round(r * 255), Math.round(g * 255), Math.round(b * 255)];
export const colours = {
  backdrop: rgb(0.06, 0.08, 0.14),
  panel: rgb(0.08, 0.1, 0.16),
  bike: rgb(0.85, 0.1, 0.1),
  gold: rgb(0.95, 0.7, 0.1),
  blue: rgb(0.15, 0.35, 0.75),
  tyre: rgb(0.24, 0.24, 0.28),
  steel: rgb(0.78, 0.8, 0.84),
  white: rgb(0.94, 0.94, 0.94),
  jacket: rgb(0.16, 0.2, 0.3),
};
export const hex = (c) => `#${c.map((v) => v.toString(16).padStart(2, '0')).join('')}`;

// ---- Shapes in a unit square (y down), each with a bounding box and an inside test ----

const circle = (x, y, r) => ({
  box: [x - r, y - r, x + r, y + r],
  inside: (px, py) => (px - x) ** 2 + (py - y) ** 2 <= r * r,
});
const ring = (x, y, inner, outer) => ({
  box: [x - outer, y - outer, x + outer, y + outer],
  inside: (px, py) => {
    const d = (px - x) ** 2 + (py - y) ** 2;
    return d <= outer * outer && d >= inner * inner;
  },
});
/// A thick line with round ends.
const stroke = (x1, y1, x2, y2, width) => {
  const r = width / 2;
  const dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
  return {
    box: [Math.min(x1, x2) - r, Math.min(y1, y2) - r, Math.max(x1, x2) + r, Math.max(y1, y2) + r],
    inside: (px, py) => {
      const t = Math.max(0, Math.min(1, ((px - x1) * dx + (py - y1) * dy) / len2));
      return (px - x1 - t * dx) ** 2 + (py - y1 - t * dy) ** 2 <= r * r;
    },
  };
};
const polygon = (points) => {
  const xs = points.map((p) => p[0]), ys = points.map((p) => p[1]);
  return {
    box: [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)],
    inside: (px, py) => {
      let inside = false;
      for (let i = 0, j = points.length - 1; i < points.length; j = i++) {
        const [xi, yi] = points[i], [xj, yj] = points[j];
        if (yi > py !== yj > py && px < ((xj - xi) * (py - yi)) / (yj - yi) + xi) inside = !inside;
      }
      return inside;
    },
  };
};
const roundedSquare = (margin, radius) => {
  const lo = margin + radius, hi = 1 - margin - radius;
  return {
    box: [margin, margin, 1 - margin, 1 - margin],
    inside: (px, py) => {
      const cx = Math.max(lo, Math.min(hi, px)), cy = Math.max(lo, Math.min(hi, py));
      return (px - cx) ** 2 + (py - cy) ** 2 <= radius * radius;
    },
  };
};

/// The bike, its rider and the passenger, facing right, in the unit square.
function rideShapes() {
  const wheel = (x) => [
    [ring(x, 0.66, 0.095, 0.15), colours.tyre],
    [ring(x, 0.66, 0.07, 0.095), colours.steel],
    [circle(x, 0.66, 0.03), colours.steel],
  ];
  return [
    ...wheel(0.27),
    ...wheel(0.75),
    [stroke(0.27, 0.66, 0.44, 0.6, 0.035), colours.steel],  // swing arm
    [stroke(0.3, 0.58, 0.12, 0.55, 0.04), colours.steel],   // exhaust
    [stroke(0.75, 0.66, 0.66, 0.38, 0.04), colours.steel],  // fork
    [polygon([[0.22, 0.5], [0.44, 0.44], [0.54, 0.38], [0.68, 0.4], [0.7, 0.5],
              [0.6, 0.6], [0.4, 0.62], [0.3, 0.6]]), colours.bike],
    [stroke(0.66, 0.38, 0.6, 0.33, 0.035), colours.tyre],   // handlebar
    // The passenger riding pillion, behind the rider.
    [stroke(0.34, 0.46, 0.39, 0.3, 0.09), colours.jacket],
    [stroke(0.39, 0.33, 0.5, 0.38, 0.045), colours.jacket],
    [circle(0.39, 0.22, 0.065), colours.gold],
    // The rider, reaching for the bars.
    [stroke(0.47, 0.44, 0.53, 0.27, 0.1), colours.blue],
    [stroke(0.54, 0.3, 0.63, 0.35, 0.05), colours.blue],
    [circle(0.545, 0.19, 0.07), colours.white],
    [polygon([[0.575, 0.16], [0.62, 0.17], [0.62, 0.22], [0.575, 0.21]]), colours.tyre],  // visor
  ];
}

/// An icon of `size` pixels, RGBA. `maskable`: the backdrop fills the square and the ride
/// keeps inside the middle 80% that every mask leaves; otherwise a rounded tile.
export function drawIcon(size, { maskable = false } = {}) {
  const pixels = new Uint8ClampedArray(size * size * 4);
  const shapes = [];
  if (maskable) {
    shapes.push([{ box: [0, 0, 1, 1], inside: () => true }, colours.backdrop]);
  } else {
    shapes.push([roundedSquare(0.02, 0.2), colours.backdrop]);
  }
  // The ride scaled about the middle: smaller inside a mask's safe circle.
  const scale = maskable ? 0.72 : 0.9, shift = (1 - scale) / 2;
  const place = (s) => ({
    box: s.box.map((v) => v * scale + shift),
    inside: (px, py) => s.inside((px - shift) / scale, (py - shift) / scale),
  });
  for (const [shape, colour] of rideShapes()) shapes.push([place(shape), colour]);

  const samples = 4;  // 4 x 4 per pixel, for smooth edges
  for (const [shape, colour] of shapes) {
    const [x0, y0, x1, y1] = shape.box;
    for (let py = Math.max(0, Math.floor(y0 * size)); py < Math.min(size, Math.ceil(y1 * size)); ++py) {
      for (let px = Math.max(0, Math.floor(x0 * size)); px < Math.min(size, Math.ceil(x1 * size)); ++px) {
        let hits = 0;
        for (let sy = 0; sy < samples; ++sy)
          for (let sx = 0; sx < samples; ++sx)
            if (shape.inside((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)) ++hits;
        if (hits === 0) continue;
        const a = hits / (samples * samples);
        const i = (py * size + px) * 4;
        const under = pixels[i + 3] / 255;
        const out = a + under * (1 - a);
        for (let c = 0; c < 3; ++c)
          pixels[i + c] = (colour[c] * a + pixels[i + c] * under * (1 - a)) / out;
        pixels[i + 3] = out * 255;
      }
    }
  }
  return pixels;
}

// ---- PNG and ICO ----

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/// A PNG file of an RGBA image.
export function png(size, pixels) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per channel
  header[9] = 6;  // RGBA
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; ++y) {
    rows[y * (size * 4 + 1)] = 0;  // no filter
    Buffer.from(pixels.buffer, y * size * 4, size * 4).copy(rows, y * (size * 4 + 1) + 1);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/// An ICO file holding the given square PNG images ({ size, data }).
export function ico(images) {
  const head = Buffer.alloc(6 + 16 * images.length);
  head.writeUInt16LE(1, 2);  // an icon
  head.writeUInt16LE(images.length, 4);
  let offset = head.length;
  images.forEach(({ size, data }, i) => {
    const at = 6 + 16 * i;
    head[at] = size >= 256 ? 0 : size;
    head[at + 1] = size >= 256 ? 0 : size;
    head.writeUInt16LE(1, at + 4);   // planes
    head.writeUInt16LE(32, at + 6);  // bits per pixel
    head.writeUInt32LE(data.length, at + 8);
    head.writeUInt32LE(offset, at + 12);
    offset += data.length;
  });
  return Buffer.concat([head, ...images.map((i) => i.data)]);
}
