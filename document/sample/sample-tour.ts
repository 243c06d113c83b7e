// The sample showcase tour: the document the editor shows before any project is opened and the one
// loaded by "Load demo scenes". It lives only in memory. Both scenes use a panorama asset with no file
// behind it (a generated picture stands in), and the prototype info point carries an exploded 3D model
// of a television held inline as a data URL.

import { defaultAiBot, defaultSiteMap, defaultTourTheme, defaultTraining, defaultViewer, defaultVrHud, defaultWelcomePage } from '../settings.ts';
import type { InfoHotspot, NavigationHotspot, TextHotspot, TourDocument } from '../types.ts';
import { QLED_TV_MODEL_DATA_URL, QLED_TV_MODEL_SIZE_BYTES } from './qled-tv-model.generated.ts';

export const SAMPLE_TOUR_ID = 'sample-showcase-tour';
export const SAMPLE_PANORAMA_ASSET_ID = 'asset-panorama-placeholder';
export const SAMPLE_MODEL_ASSET_ID = 'asset-qled-tv-model';

const SAMPLE_TIME = '2026-07-16T00:00:00.000Z';

/** A fresh copy of the sample showcase tour. */
export function createSampleTour(): TourDocument {
  const lobbyWelcome: TextHotspot = {
    id: 'hotspot-lobby-welcome-text',
    type: 'text',
    label: 'Welcome Sign',
    position: { yaw: 0, pitch: 10 },
    text: 'Orivex Studio',
    subtitle: 'One platform. Any space.',
  };
  const lobbyAbout: InfoHotspot = {
    id: 'hotspot-lobby-about',
    type: 'info',
    label: 'About this Tour',
    position: { yaw: -30, pitch: 2 },
    title: 'About this Tour',
    description:
      'This is a starter project with two example scenes. Import your own 360 photos and connect them the same way these are connected.',
  };
  const lobbyToPlant: NavigationHotspot = {
    id: 'hotspot-lobby-to-plant',
    type: 'navigation',
    label: 'Next Scene',
    position: { yaw: 45, pitch: -6 },
    targetSceneId: 'scene-plant-floor',
  };
  const plantToLobby: NavigationHotspot = {
    id: 'hotspot-plant-to-lobby',
    type: 'navigation',
    label: 'Back to Welcome Lobby',
    position: { yaw: -55, pitch: -6 },
    targetSceneId: 'scene-lobby',
  };
  const plantCnc: InfoHotspot = {
    id: 'hotspot-plant-cnc-station',
    type: 'info',
    label: 'CNC Machining Station',
    position: { yaw: -10, pitch: 4 },
    title: 'CNC Machining Station',
    description:
      'This station handles precision cutting for metal components. Operators must complete certification before running a shift unsupervised.',
  };
  const plantPrototype: InfoHotspot = {
    id: 'hotspot-plant-prototype',
    type: 'info',
    label: 'Current Prototype: Gen 3',
    position: { yaw: 80, pitch: 2 },
    title: 'Current Prototype: Gen 3',
    description:
      "An example of an info hotspot with an attached exploded 3D model. Explode the model below to see how it's built, layer by layer.",
    objectAssetId: SAMPLE_MODEL_ASSET_ID,
  };
  const plantPpe: TextHotspot = {
    id: 'hotspot-plant-ppe-sign',
    type: 'text',
    label: 'PPE Signage',
    position: { yaw: 130, pitch: 12 },
    text: 'PPE Required Beyond This Point',
    subtitle: 'Hard hat, safety glasses, and steel-toe boots',
  };

  return {
    schemaVersion: 1,
    id: SAMPLE_TOUR_ID,
    name: 'Orivex Studio Showcase',
    createdAt: SAMPLE_TIME,
    updatedAt: SAMPLE_TIME,
    areas: [
      {
        id: 'area-example',
        name: 'Example Tour',
        description:
          'Two starter scenes showing how navigation hotspots connect one panorama to another - replace these with your own 360 photos.',
      },
    ],
    scenes: [
      {
        id: 'scene-lobby',
        name: 'Welcome Lobby',
        areaId: 'area-example',
        panoramaAssetId: SAMPLE_PANORAMA_ASSET_ID,
        initialView: { yaw: 0, pitch: 0, fov: 75 },
        hotspots: [lobbyWelcome, lobbyAbout, lobbyToPlant],
        description: 'A starting scene showing text, info, and navigation hotspots. Replace the panorama with your own 360 photo.',
        category: 'Overview',
        tags: ['Example'],
      },
      {
        id: 'scene-plant-floor',
        name: 'Production Floor',
        areaId: 'area-example',
        panoramaAssetId: SAMPLE_PANORAMA_ASSET_ID,
        initialView: { yaw: 12, pitch: 0, fov: 75 },
        hotspots: [plantToLobby, plantCnc, plantPrototype, plantPpe],
        description: 'A second example scene, showing an info hotspot with an attached exploded 3D model.',
        category: 'Operations',
        tags: ['Example'],
      },
    ],
    assets: [
      {
        id: SAMPLE_PANORAMA_ASSET_ID,
        name: 'Generated Panorama Placeholder',
        kind: 'panorama',
        relativePath: 'images/placeholder.jpg',
      },
      {
        id: SAMPLE_MODEL_ASSET_ID,
        name: 'QLED TV (exploded reference model)',
        kind: 'object',
        relativePath: 'models/qled-tv-exploded.glb',
        mimeType: 'model/gltf-binary',
        sizeBytes: QLED_TV_MODEL_SIZE_BYTES,
        dataUrl: QLED_TV_MODEL_DATA_URL,
      },
    ],
    floorplans: [],
    theme: defaultTourTheme(),
    welcomePage: {
      ...defaultWelcomePage(),
      enabled: true,
      themeId: 'branded',
      title: 'Orivex Studio',
      subtitle: 'A minimal starter tour - two example scenes connected by a navigation hotspot.',
      buttonLabel: 'Begin the Tour',
    },
    siteMap: defaultSiteMap(),
    training: defaultTraining(),
    aiBot: defaultAiBot(),
    vrHud: defaultVrHud(),
    viewer: defaultViewer(),
    settings: { startSceneId: 'scene-lobby' },
  };
}
