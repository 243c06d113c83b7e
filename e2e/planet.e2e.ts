// The planet opening's shader compiled and drawn by three.js with real WebGL in Chromium: a picture
// of one colour must come out in that colour, with no shader or GL error on the way.

import { build } from 'esbuild';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, ROOT, type Browser } from './playerPackage.ts';

let browser: Browser;

/** A page script that draws the planet pass over a plain picture and reports what happened. */
async function planetDrawingScript(): Promise<string> {
  const result = await build({
    stdin: {
      resolveDir: ROOT,
      loader: 'ts',
      contents: `
        import * as THREE from 'three';
        import { createPlanetPass, setPlanetView } from './player/runtime/features/planet/pass.ts';
        (window as unknown as { drawPlanet: () => unknown }).drawPlanet = () => {
          const canvas = document.createElement('canvas');
          canvas.width = 64;
          canvas.height = 64;
          document.body.append(canvas);
          const renderer = new THREE.WebGLRenderer({ canvas, preserveDrawingBuffer: true });
          const shaderErrors: string[] = [];
          renderer.debug.onShaderError = (gl, program, vertex, fragment) =>
            shaderErrors.push(String(gl.getShaderInfoLog(fragment)) + String(gl.getShaderInfoLog(vertex)) + String(gl.getProgramInfoLog(program)));
          const picture = new THREE.DataTexture(new Uint8Array(8 * 4 * 4).map((_, i) => [200, 40, 30, 255][i % 4]!), 8, 4);
          picture.needsUpdate = true;
          const pass = createPlanetPass(THREE);
          pass.material.uniforms.map!.value = picture;
          setPlanetView(pass, 30, -90);
          renderer.render(pass.scene, pass.camera);
          const gl = renderer.getContext();
          const pixel = new Uint8Array(4);
          gl.readPixels(32, 32, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
          const programs = (renderer.info.programs ?? []).map((program) => program.diagnostics?.runnable ?? true);
          return { shaderErrors, glError: gl.getError(), pixel: Array.from(pixel), programs };
        };`,
    },
    bundle: true,
    format: 'iife',
    write: false,
  });
  return result.outputFiles[0]!.text;
}

beforeAll(async () => {
  browser = await launchChromium({ width: 200, height: 200 });
});

afterAll(async () => {
  await browser?.close();
});

describe('the planet opening', () => {
  it('compiles its shader and draws the picture, not black', async () => {
    const page = await browser.context.newPage();
    const consoleErrors: string[] = [];
    page.on('console', (message) => {
      if (message.type() === 'error') consoleErrors.push(message.text());
    });
    await page.setContent('<!doctype html><body></body>');
    await page.addScriptTag({ content: await planetDrawingScript() });
    const drawn = await page.evaluate(() => (window as unknown as { drawPlanet: () => unknown }).drawPlanet());
    expect(drawn).toMatchObject({ shaderErrors: [], glError: 0, programs: [true] });
    const [red, green, blue] = (drawn as { pixel: number[] }).pixel;
    // The picture's colour, up to the sRGB conversion of the colour-space chunk.
    expect(red).toBeGreaterThan(150);
    expect(green).toBeLessThan(120);
    expect(blue).toBeLessThan(120);
    expect(consoleErrors).toEqual([]);
    await page.close();
  });
});
