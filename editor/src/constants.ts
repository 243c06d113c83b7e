// Fixed values of the editor session.

/** The path the built-in sample tour is opened with. No project ever has it, and it has no recovery snapshot. */
export const SAMPLE_PROJECT_PATH = 'C:\\OrivexStudio\\sample-project.json';
/** Local-storage key of the last project saved without the desktop host. */
export const BROWSER_PROJECT_KEY = 'vistrel-studio.browser-project';
/** The project path of a document opened from the browser library. */
export const BROWSER_LIBRARY_PATH = 'browser-local-storage';
/** Local-storage key prefix of recovery snapshots kept without the desktop host. */
export const BROWSER_RECOVERY_PREFIX = 'vrt-editor-recovery:';
/** Delay after the last change before the recovery snapshot is written. */
export const AUTOSAVE_DELAY_MS = 2000;
export const TOAST_LIFETIME_MS = 3200;
export const DANGER_TOAST_LIFETIME_MS = 6000;
export const DEFAULT_PROJECT_NAME = 'Untitled VR Tour';
export const PRODUCT_NAME = 'Orivex Studio';
export const PRODUCT_VERSION = '1.3.4';

export const SECTIONS = ['projects', 'scenes', 'assets', 'floorplans', 'export', 'settings', 'help'] as const;
export type Section = (typeof SECTIONS)[number];
