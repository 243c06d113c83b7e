// Picture work the picture worker does away from the page's main thread: what a task asks.

import type { DrawingRecipe } from './geometry.ts';

/** A picture's bytes, or a URL the worker fetches them from (blob:, data:, the host's file URLs). */
export type PictureSource = Blob | string;

export type PictureTask =
  /** The picture's size in pixels; fails when it does not decode. */
  | { kind: 'measure'; source: PictureSource }
  /** The JPEGs the recipe asks of the picture, by name, as data URLs (`Jpegs`). */
  | { kind: 'draw'; source: PictureSource; recipe: DrawingRecipe };
