// The names of the player's observable modes, with what each one means.

export const MODE_NAMES = [
  /** The welcome page covers the tour. */
  'welcome',
  /** The little-planet opening is on screen. */
  'intro',
  'guidedTour',
  /** Immersive VR or the desktop stereo view. */
  'vr',
  /** The in-world VR panel is open. */
  'vrPanel',
  /** The in-world VR site map is open. */
  'vrMap',
  /** The information panel is open. */
  'panelOpen',
  /** The tour's own interface (header, menus) is on screen. */
  'chrome',
  /** The loading cover is shown. */
  'loading',
  /** The visitor is dragging the view. */
  'dragging',
  /** The view follows the phone's motion. */
  'motion',
  /** A guided-tour voice-over is speaking: the music steps down. */
  'narrating',
  /** Training with quizzes is under way. */
  'training',
  /** The help overlay covers the tour. */
  'help',
  /** The scene menu's list is open. */
  'sceneMenuOpen',
  /** A video scene plays with its sound on. */
  'videoSound',
] as const;

export type ModeName = (typeof MODE_NAMES)[number];
