// Picture work the picture worker does away from the page's main thread: what a task asks.

export type PictureTask =
  /** The picture's size in pixels; fails when it does not decode. */
  { kind: 'measure'; source: Blob };
