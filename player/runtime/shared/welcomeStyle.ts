// The welcome page's style rules that more than the welcome page needs (the background turn is the
// auto-rotation's work, the planet is the opening's).

import { welcomeThemeId, type WelcomePage } from '../../../document/index.ts';

/** Styles whose background is the opening scene as a little planet. */
export function isPlanetStyle(themeId: unknown): boolean {
  const style = welcomeThemeId(themeId);
  return style === 'planet' || style === 'showcase';
}

/**
 * Whether the opening scene turns slowly behind the welcome page: on unless the author turned it off,
 * and only where the scene is seen (no background picture over it, or a planet made of it).
 */
export function welcomeBackgroundTurns(page: Partial<WelcomePage> | undefined, hasBackgroundPicture: boolean): boolean {
  if (!page || page.rotateBackground === false) return false;
  return !hasBackgroundPicture || isPlanetStyle(page.themeId);
}
