// The welcome page that greets the visitor before the tour: its style, layout, tone, logo, texts and
// background (a picture, the opening scene turning behind it, or the scene as a little planet), and
// its dismissal, which reveals the tour (after the planet has unrolled, where one shows). It owns the
// `welcome` mode. A tour that fails to open its first scene is revealed at once, so its interface is
// usable around the error.

import {
  DEFAULT_ACCENT_COLOR,
  welcomeButtonLabel,
  welcomeLogoAssetId,
  welcomeOffersGuidedTour,
  welcomeOverlay,
  welcomeStyleDefaults,
  welcomeThemeId,
  welcomeTitle,
  type WelcomePage,
} from '../../../../document/index.ts';
import { ArrowRight, Play } from 'lucide';
import type { PlayerCore } from '../../core/index.ts';
import { byId, createElement, setHidden } from '../../core/dom.ts';
import { assetById, sourceForAsset } from '../../core/lookups.ts';
import { clamp } from '../../core/math.ts';
import { readableTextOn } from '../../../present/colour.ts';
import { cssUrl, hexColourOr } from '../../shared/cssValues.ts';
import { usableGuidedStops } from '../../shared/guidedStops.ts';
import { lineIcon } from '../../shared/lineIcon.ts';
import { isPlanetStyle } from '../../shared/welcomeStyle.ts';

export const WELCOME_FADE_MS = 420;
export const GUIDED_START_AFTER_WELCOME_MS = 450;
const PLANET_SCALES: Record<string, number> = { planet: 2.4, showcase: 1.25 };

const LAYOUTS = ['center', 'left', 'card'] as const;
const LOGO_SIZES = ['small', 'medium', 'large'] as const;

function oneOf<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return allowed.includes(value as T) ? (value as T) : fallback;
}

function setText(id: string, text: unknown): void {
  const element = byId(id);
  if (!element) return;
  const value = typeof text === 'string' ? text.trim() : '';
  element.textContent = value;
  element.hidden = value === '';
}

export function installWelcome(core: PlayerCore): void {
  const { config, modes, services, events } = core;
  const startPlanetIntro = services.need('startPlanetIntro');
  const endPlanetIntro = services.need('endPlanetIntro');
  const unfoldPlanetIntro = services.need('unfoldPlanetIntro');
  const startGuidedTour = services.need('startGuidedTour');
  const isImmersiveVrSupported = services.need('isImmersiveVrSupported');
  const toggleVrMode = services.need('toggleVrMode');
  const project = config.project;
  const page = project.welcomePage as Partial<WelcomePage> | undefined;
  const screen = byId('welcomeScreen');
  if (!screen || !page || page.enabled !== true || (project.scenes?.length ?? 0) === 0) {
    modes.set('welcome', false);
    return;
  }
  const tour = byId('tour');
  const header = byId('header');
  const loading = byId('loading');
  const style = welcomeThemeId(page.themeId);
  const background = sourceForAsset(assetById(page.backgroundAssetId)) || '';
  const planetStyle = isPlanetStyle(style);
  /** The opening scene itself is the planet (no picture of the author's stands in for it). */
  const scenePlanet = planetStyle && !background;
  let dismissed = false;

  setHidden(header, true);
  screen.hidden = false;
  tour?.classList.add('welcome-open');
  // The first scene loads underneath without its loading cover showing through.
  if (loading) loading.style.visibility = 'hidden';
  modes.set('welcome', true);
  performance.mark('orivex:welcome-shown');

  const layout = oneOf(page.layout, LAYOUTS, 'center');
  const logoSize = oneOf(page.logoSize, LOGO_SIZES, 'medium');
  screen.classList.add(`welcome-theme-${style}`, `welcome-layout-${layout}`, `welcome-tone-${welcomeStyleDefaults(style).tone}`, `welcome-logo-${logoSize}`);
  const accent = hexColourOr(project.theme?.accentColor, DEFAULT_ACCENT_COLOR);
  const vars: Record<string, string> = {
    '--welcome-overlay': String(clamp(welcomeOverlay(page), 0, 95) / 100),
    '--welcome-accent': accent,
    '--welcome-accent-text': readableTextOn(accent),
    '--welcome-brand-a': hexColourOr(project.theme?.primaryColor, '#18181b'),
    '--welcome-brand-b': accent,
  };
  if (background && !planetStyle) {
    vars['--welcome-image'] = cssUrl(background);
    screen.classList.add('welcome-has-image');
  }
  const blur = clamp(Number(page.blur) || 0, 0, 12);
  if (blur > 0) {
    screen.classList.add('welcome-blurred');
    vars['--welcome-blur'] = `${blur}px`;
  }
  for (const [name, value] of Object.entries(vars)) screen.style.setProperty(name, value);
  if (planetStyle) startPlanetIntro(PLANET_SCALES[style]!, background);

  setText('welcomeEyebrow', page.eyebrow);
  setText('welcomeHighlight', page.highlight);
  setText('welcomeSubtitle', page.subtitle);
  const title = byId('welcomeTitle');
  if (title) title.textContent = welcomeTitle(project);
  const logo = byId<HTMLImageElement>('welcomeLogo');
  const logoSource = sourceForAsset(assetById(welcomeLogoAssetId(project)));
  if (logo && logoSource) {
    logo.src = logoSource;
    logo.alt = (project.name ?? '').trim() || 'Logo';
    logo.hidden = false;
  }

  const enter = byId<HTMLButtonElement>('welcomeEnter');
  if (enter) {
    const label = createElement('span', undefined, welcomeButtonLabel(page));
    if (style === 'showcase') {
      const ring = createElement('span', 'welcome-play-ring');
      ring.innerHTML = lineIcon(Play, 'currentColor');
      enter.append(ring, label);
    } else if (style === 'planet') {
      const icon = createElement('span', 'welcome-button-icon');
      icon.innerHTML = lineIcon(Play, 'currentColor');
      enter.append(icon, label);
    } else {
      const icon = createElement('span', 'welcome-button-icon');
      icon.innerHTML = lineIcon(ArrowRight);
      enter.append(label, icon);
    }
    enter.addEventListener('click', () => dismiss());
  }
  const guided = byId('welcomeGuided');
  setHidden(guided, !(welcomeOffersGuidedTour(project) && usableGuidedStops(project).length > 0));
  guided?.addEventListener('click', () => {
    dismiss();
    setTimeout(() => startGuidedTour(0), GUIDED_START_AFTER_WELCOME_MS);
  });
  const enterVr = byId('welcomeEnterVr');
  void isImmersiveVrSupported().then((supported) => setHidden(enterVr, !supported || dismissed), () => undefined);
  enterVr?.addEventListener('click', () => {
    endPlanetIntro();
    dismiss();
    void toggleVrMode();
  });
  enter?.focus();

  function reveal(): void {
    tour?.classList.remove('welcome-open');
    setHidden(header, false);
  }

  /** Fades the page out (it ignores input meanwhile) and reveals the tour. */
  function dismiss(unroll = true): void {
    if (dismissed) return;
    dismissed = true;
    screen!.classList.add('dismissed');
    if (loading) loading.style.visibility = '';
    setTimeout(() => (screen!.hidden = true), WELCOME_FADE_MS);
    modes.set('welcome', false);
    if (unroll && scenePlanet && modes.is('intro')) {
      unfoldPlanetIntro(reveal);
    } else {
      endPlanetIntro();
      reveal();
    }
  }

  // An error instead of the first scene: the tour's interface must be usable around it.
  events.on('tourError', () => dismiss(false));
}
