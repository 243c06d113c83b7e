// The player generator: a pure function from a tour document to the standalone player HTML document.
// It reads no files; the library texts, the runtime script and the stylesheet are constants made by
// the player build (player/dist/playerAssets.js).

import type { TourDocument } from '../../document/index.ts';
import {
  bufferGeometryUtilsSource,
  gltfLoaderSource,
  pdfjsMainSource,
  pdfjsWorkerSource,
  playerRuntimeScript,
  playerStylesheet,
  threeModuleSource,
} from '../dist/playerAssets.js';
import { exportReadyProject, needsPdfViewer, packagedAssetFileName, playerReadyProject } from './assets.ts';
import { buildAiBotBootstrapScript, buildVrSyncBootstrapScript } from './bootstrap.ts';
import { escapeHtml, indentBlock, jsonForInlineScript } from './escape.ts';
import { documentIcons, iconSvgBodies } from './icons.ts';

export { escapeHtml, jsonForInlineScript, indentBlock } from './escape.ts';
export { exportReadyProject, hasDocumentHotspot, needsPdfViewer, packagedAssetFileName, playerReadyProject } from './assets.ts';
export { buildAiBotBootstrapScript, buildVrSyncBootstrapScript } from './bootstrap.ts';
export { iconSvgBodies } from './icons.ts';

/** Lighter and tiny versions of a panorama asset, by asset id. */
export interface PanoramaVariant {
  light?: string;
  preview?: string;
}

export interface StandalonePlayerOptions {
  removeBranding?: boolean;
  includeVrSync?: boolean;
  sceneThumbnails?: Record<string, string>;
  panoramaVariants?: Record<string, PanoramaVariant>;
}

const I = documentIcons;

function headerLine(): string {
  const button = (id: string, title: string, icon: string, extra = '') =>
    `<button id="${id}" class="tour-icon-button"${extra} type="button" title="${title}" aria-label="${title}">${icon}</button>`;
  return (
    `<header id="header"><div><div id="title"></div><div id="sceneName"></div></div><div id="actions">` +
    `<button id="guidedTourToggle" class="tour-icon-button guided-tour-toggle" type="button" title="Play the guided tour" aria-label="Play the guided tour" hidden></button>` +
    button('enterVr', 'Enter VR', I.glasses) +
    button('restart', 'Start over', I.restart) +
    `<div class="map-widget">${button('mapToggle', 'Show tour map', I.map)}<div id="mapPanel" class="map-panel" hidden></div></div>` +
    button('shareButton', 'Share a link to this scene', I.share, ' hidden') +
    button('snapshotButton', 'Save a picture of this view', I.camera, ' hidden') +
    button('helpButton', 'How to use this tour', I.help, ' hidden') +
    button('motionToggle', 'Move your phone to look around', I.phone, ' aria-pressed="false" hidden') +
    button('audioToggle', 'Play music', '', ' hidden') +
    button('themeToggle', 'Switch theme', '') +
    button('fullscreenToggle', 'Enter fullscreen', I.fullscreen) +
    `</div></header>`
  );
}

function guidedButton(id: string, title: string, icon: string, extraClass = ''): string {
  return `<button id="${id}" class="guided-tour-button${extraClass}" type="button" title="${title}" aria-label="${title}">${icon}</button>`;
}

/** The children of `#tour`, each line already indented for its place in the document. */
function tourElements(removeBranding: boolean): string[] {
  return [
    '      <div id="stage"><canvas id="viewer"></canvas></div>',
    '      <div id="overlay"></div>',
    ...(removeBranding ? [] : ['      <span id="poweredByBadge">Powered by Orivex Studio</span>']),
    '      <div id="xrOverlay">',
    '        <div id="vrHoverLabel"></div>',
    '        <div id="desktopVrReticles" hidden><span class="stereo-reticle" style="left: 25%"></span><span class="stereo-reticle" style="left: 75%"></span><span id="desktopVrHint" class="stereo-test-badge">Simulated stereo &middot; look at a hotspot and click to open it</span></div>',
    '        <div id="vrModelPartTooltip" class="vr-model-part-tooltip" hidden></div>',
    `        ${headerLine()}`,
    '        <nav id="sceneMenu" class="scene-menu" aria-label="Scenes" hidden>',
    '          <div id="sceneMenuList" class="scene-menu-list" hidden></div>',
    `          <button id="sceneMenuToggle" class="scene-menu-toggle" type="button" aria-expanded="false" aria-controls="sceneMenuList">${I.images}<span>Scenes</span><span id="sceneMenuCount" class="scene-menu-count"></span></button>`,
    '        </nav>',
    '        <div id="guidedTourBar" class="guided-tour-bar" role="region" aria-label="Guided tour" hidden>',
    '          <div class="guided-tour-progress"><span id="guidedTourProgress"></span></div>',
    '          <div class="guided-tour-text"><strong id="guidedTourTitle"></strong><p id="guidedTourCaption"></p></div>',
    '          <div class="guided-tour-controls">',
    `            ${guidedButton('guidedTourPrev', 'Previous stop', I.chevronLeft)}`,
    `            ${guidedButton('guidedTourPause', 'Pause', '', ' guided-tour-main')}`,
    `            ${guidedButton('guidedTourNext', 'Next stop', I.chevronRight)}`,
    '            <span id="guidedTourCount" class="guided-tour-count"></span>',
    `            ${guidedButton('guidedTourClose', 'Stop the guided tour', I.close)}`,
    '          </div>',
    '        </div>',
    '        <div id="videoControls" class="video-controls" hidden>',
    '          <button id="videoPlayToggle" class="tour-icon-button" type="button" title="Pause video" aria-label="Pause video"></button>',
    '          <button id="videoSoundToggle" class="tour-icon-button" type="button" title="Turn video sound on" aria-label="Turn video sound on"></button>',
    '        </div>',
    '        <div id="lookHint" class="look-hint" hidden></div>',
    '        <div id="tourToast" class="tour-toast" role="status" aria-live="polite" hidden></div>',
    '        <div id="message"></div>',
    '        <div id="loading"><div><strong>Loading tour</strong><span>Preparing panorama</span></div></div>',
    '        <div id="error" hidden><div><strong>Could not load this tour</strong><span></span></div></div>',
    '        <div id="aiAssistant" class="ai-assistant" hidden>',
    `          <button id="aiAssistantToggle" class="tour-icon-button" type="button" title="Ask the AI assistant" aria-label="Ask the AI assistant">${I.robot}</button>`,
    '          <div id="aiAssistantMenu" class="ai-assistant-menu" hidden><p>Ask about...</p></div>',
    '        </div>',
    '      </div>',
    '      <div id="welcomeScreen" class="welcome-screen" role="dialog" aria-modal="true" aria-label="Welcome" hidden>',
    '        <span class="welcome-edge-blur" aria-hidden="true"></span>',
    '        <div class="welcome-content">',
    '          <img id="welcomeLogo" alt="" hidden>',
    '          <p id="welcomeEyebrow" class="welcome-eyebrow" hidden></p>',
    '          <p id="welcomeHighlight" class="welcome-highlight" hidden></p>',
    '          <h1 id="welcomeTitle"></h1>',
    '          <p id="welcomeSubtitle" hidden></p>',
    '          <div class="welcome-actions">',
    '            <button id="welcomeEnter" class="welcome-enter-button" type="button"></button>',
    `            <button id="welcomeGuided" class="welcome-enter-vr-button" type="button" hidden>${I.playFilled}<span>Watch the guided tour</span></button>`,
    `            <button id="welcomeEnterVr" class="welcome-enter-vr-button" type="button" hidden>${I.glasses}<span>Enter in VR</span></button>`,
    '          </div>',
    '        </div>',
    '      </div>',
    '      <div id="modeChoiceScreen" class="welcome-screen" role="dialog" aria-modal="true" aria-label="Choose how to visit" hidden>',
    '        <div class="welcome-content">',
    '          <h1>How would you like to visit?</h1>',
    '          <div class="welcome-actions">',
    '            <button id="modeChoiceTour" class="welcome-enter-button" type="button"></button>',
    '            <button id="modeChoiceTraining" class="welcome-enter-vr-button" type="button"></button>',
    '          </div>',
    '        </div>',
    '      </div>',
    '      <button id="trainingStatusPill" class="training-status-pill" type="button" hidden></button>',
    '      <div id="quizPrompt" class="quiz-prompt" hidden>',
    '        <span id="quizPromptText"></span>',
    '        <div class="quiz-prompt-actions">',
    '          <button id="quizPromptStart" class="quiz-prompt-start" type="button">Take Quiz</button>',
    '          <button id="quizPromptSkip" class="quiz-prompt-skip" type="button">Skip</button>',
    '        </div>',
    '      </div>',
    '      <div id="quizPanel" class="quiz-panel" hidden></div>',
    '      <div id="trainingResultsScreen" class="welcome-screen" role="dialog" aria-modal="true" aria-label="Training results" hidden>',
    '        <div class="welcome-content training-results-content">',
    '          <h1>Training Summary</h1>',
    '          <div id="trainingResultsList" class="training-results-list"></div>',
    '          <div id="trainingResultsOverall" class="training-results-overall"></div>',
    '          <div class="welcome-actions">',
    '            <button id="trainingResultsClose" class="welcome-enter-button" type="button">Done</button>',
    '          </div>',
    '        </div>',
    '      </div>',
  ];
}

/** The page's icon, declared so that browsers do not ask the server for `/favicon.ico`: a ring round a
 *  dot, the look of a scene link. */
const TOUR_ICON =
  'data:image/svg+xml,' +
  encodeURIComponent('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><circle cx="16" cy="16" r="12" fill="none" stroke="#f59e0b" stroke-width="4"/><circle cx="16" cy="16" r="5" fill="#f59e0b"/></svg>');

/** The standalone player document for a tour. Pure and synchronous. */
export function createStandaloneTourPlayer(project: TourDocument, options: StandalonePlayerOptions = {}): string {
  const bootstraps =
    (options.includeVrSync === true ? buildVrSyncBootstrapScript() : '') +
    (project.aiBot?.enabled === true ? buildAiBotBootstrapScript() : '');
  const withPdf = needsPdfViewer(project);
  const constants: Array<[string, string]> = [
    ['project', jsonForInlineScript(playerReadyProject(project))],
    ['threeModuleSource', jsonForInlineScript(threeModuleSource)],
    ['gltfLoaderSource', jsonForInlineScript(gltfLoaderSource)],
    ['bufferGeometryUtilsSource', jsonForInlineScript(bufferGeometryUtilsSource)],
    ['pdfjsMainSource', jsonForInlineScript(withPdf ? pdfjsMainSource : '')],
    ['pdfjsWorkerSource', jsonForInlineScript(withPdf ? pdfjsWorkerSource : '')],
    ['iconSvgBodies', jsonForInlineScript(iconSvgBodies)],
    ['sceneThumbnails', jsonForInlineScript(options.sceneThumbnails ?? {})],
    ['panoramaVariants', jsonForInlineScript(options.panoramaVariants ?? {})],
  ];

  const lines = [
    '<!doctype html>',
    '<!-- Built with Orivex Studio -->',
    '<html lang="en">',
    '  <head>',
    '    <meta charset="utf-8">',
    '    <meta name="viewport" content="width=device-width, initial-scale=1">',
    '    <meta name="generator" content="Orivex Studio">',
    `    <title>${escapeHtml(project.name ?? '')}</title>`,
    `    <link rel="icon" href="${escapeHtml(TOUR_ICON)}">`,
    '    <style>',
    indentBlock(playerStylesheet),
    '    </style>',
    '  </head>',
    '  <body>',
    '    <main id="tour">',
    ...tourElements(options.removeBranding === true),
    '    </main>',
    '    <audio id="backgroundAudio" loop preload="none"></audio>',
    '    <audio id="narrationAudio" preload="none"></audio>',
    '    <script>',
    ...constants.map(([name, value]) => `    const ${name} = ${value};`),
    indentBlock(playerRuntimeScript),
    `    </script>${bootstraps}`,
    '  </body>',
    '</html>',
  ];
  return lines.join('\n') + '\n';
}
