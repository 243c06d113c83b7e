import { readFileSync } from 'node:fs';
import type { Object3D } from 'three';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { describe, expect, it } from 'vitest';
import {
  collectExplodeEntries,
  createSampleTour,
  findPartLabel,
  normalizeTourDocument,
  parseTourDocument,
  QLED_TV_MODEL_DATA_URL,
  serializeTourDocument,
  validateTourDocument,
} from '../index.ts';
import { MODEL_PATH, modelModuleText, MODULE_PATH } from './embed-model.ts';

describe('sample showcase tour', () => {
  it('validates without messages, as it is and after repair', () => {
    expect(validateTourDocument(createSampleTour())).toEqual([]);
    expect(validateTourDocument(normalizeTourDocument(createSampleTour()))).toEqual([]);
  });

  it('round-trips through serialise, parse and repair with no field lost', () => {
    const sample = createSampleTour();
    const parsed = parseTourDocument(serializeTourDocument(sample, { keepDataUrls: true }));
    expect(parsed.ok).toBe(true);
    if (!parsed.ok) return;
    const repaired = normalizeTourDocument(parsed.document);
    expect(validateTourDocument(repaired)).toEqual([]);
    // Everything of the sample is still there; repair only adds what readers default to.
    expect(repaired).toMatchObject(JSON.parse(JSON.stringify(sample)));
    expect(normalizeTourDocument(repaired)).toEqual(repaired);
    // The desktop save leaves the inline model out, and nothing else.
    const saved = JSON.parse(serializeTourDocument(sample));
    expect(saved.assets[1].dataUrl).toBeUndefined();
    expect({ ...saved, assets: undefined }).toEqual({ ...JSON.parse(JSON.stringify(sample)), assets: undefined });
  });

  it('has the described scenes, hotspots and settings', () => {
    const s = createSampleTour();
    expect(s).toMatchObject({ id: 'sample-showcase-tour', name: 'Orivex Studio Showcase', updatedAt: '2026-07-16T00:00:00.000Z' });
    expect(s.scenes.map((scene) => [scene.id, scene.hotspots.map((h) => `${h.type}:${h.label}@${h.position.yaw},${h.position.pitch}`)])).toEqual([
      ['scene-lobby', ['text:Welcome Sign@0,10', 'info:About this Tour@-30,2', 'navigation:Next Scene@45,-6']],
      ['scene-plant-floor', [
        'navigation:Back to Welcome Lobby@-55,-6',
        'info:CNC Machining Station@-10,4',
        'info:Current Prototype: Gen 3@80,2',
        'text:PPE Signage@130,12',
      ]],
    ]);
    for (const h of s.scenes.flatMap((scene) => scene.hotspots)) {
      expect(h).not.toHaveProperty('iconSize');
      expect(h).not.toHaveProperty('labelMode');
      expect(h).not.toHaveProperty('textSize');
    }
    expect(s.guidedTour).toBeUndefined();
    expect(s.welcomePage).toMatchObject({ enabled: true, themeId: 'branded', buttonLabel: 'Begin the Tour' });
    expect(createSampleTour()).not.toBe(createSampleTour());
  });

  it('carries the committed model inline, and the generated module matches the .glb', () => {
    const glb = readFileSync(MODEL_PATH);
    expect(readFileSync(MODULE_PATH, 'utf8')).toBe(modelModuleText(glb));
    expect(QLED_TV_MODEL_DATA_URL.startsWith('data:model/gltf-binary;base64,')).toBe(true);
    expect(createSampleTour().assets[1].dataUrl).toBe(QLED_TV_MODEL_DATA_URL);
  });

  it('is a binary glTF 2.0 television whose parts carry label and layerIndex', () => {
    const glb = readFileSync(MODEL_PATH);
    expect(glb.toString('ascii', 0, 4)).toBe('glTF');
    expect(glb.readUInt32LE(4)).toBe(2);
    expect(glb.readUInt32LE(8)).toBe(glb.length);
    const json = JSON.parse(glb.toString('utf8', 20, 20 + glb.readUInt32LE(12)));
    const parts = json.nodes.filter((n: { extras?: { layerIndex?: number } }) => typeof n.extras?.layerIndex === 'number');
    const labels = parts.map((n: { extras: { label: string } }) => n.extras.label);
    expect(labels).toEqual(expect.arrayContaining(['Front Glass', 'LCD Panel', 'Quantum Dot Film', 'Back Cover']));
    expect(parts.map((n: { extras: { layerIndex: number } }) => n.extras.layerIndex)).toEqual(parts.map((_: unknown, i: number) => i));
    expect(glb.length).toBeLessThan(150_000);
  });

  it('loads with three.js into parts the explode rule finds, fanning out along depth', async () => {
    const bytes = readFileSync(MODEL_PATH);
    const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
    const gltf = await new GLTFLoader().parseAsync(buffer, '');
    const entries = collectExplodeEntries<Object3D>(gltf.scene);
    expect(entries.length).toBeGreaterThanOrEqual(10);
    expect(entries.map((e) => e.layerIndex)).toEqual(entries.map((_, i) => i));
    for (const { node } of entries) {
      expect(findPartLabel(node)).toBe(node.userData.label);
      expect([node.position.x, node.position.y]).toEqual([0, 0]);
    }
    const depths = entries.map((e) => e.node.position.z);
    expect([...depths].sort((a, b) => a - b)).toEqual(depths);
    expect(new Set(depths).size).toBe(depths.length);
  });
});
