// The tour document model: the one source of truth for the editor, the player generator and the
// player runtime. Everything is exported by name from here.

export * from './types.ts';
export * from './direction.ts';
export * from './ids.ts';
export * from './util.ts';
export * from './links.ts';
export * from './rich-text.ts';
export * from './settings.ts';
export * from './hotspot-tables.ts';
export * from './queries.ts';
export * from './explore.ts';
export * from './training.ts';
export * from './floorplans.ts';
export * from './hotspots.ts';
export * from './paths.ts';
export * from './repair.ts';
export * from './validate.ts';
export * from './serialize.ts';
export * from './explode.ts';
export * from './sample/sample-tour.ts';
export { QLED_TV_MODEL_DATA_URL, QLED_TV_MODEL_SIZE_BYTES } from './sample/qled-tv-model.generated.ts';
