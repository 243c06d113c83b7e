// Pictures the benchmarks make: a real JPEG of gradients and grain, which compresses badly, so an
// 8192 × 4096 panorama weighs what a camera's does (tens of megabytes).

import jpeg from 'jpeg-js';

export function grainyJpeg(width: number, height: number, quality: number): Buffer {
  const data = Buffer.alloc(width * height * 4);
  let seed = 7;
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      seed = (seed * 1103515245 + 12345) >>> 0;
      const grain = seed >>> 24;
      const i = (y * width + x) * 4;
      data[i] = ((x >> 5) + grain) & 255;
      data[i + 1] = ((y >> 4) + (grain >> 1)) & 255;
      data[i + 2] = (grain * 3) & 255;
      data[i + 3] = 255;
    }
  }
  return jpeg.encode({ data, width, height }, quality).data;
}
