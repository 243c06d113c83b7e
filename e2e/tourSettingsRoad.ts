// The author's road through the tour-wide pages, shared by the Chromium run and the studio-window run:
// a floor plan with three pinned scenes and a turned cone, the live map, a guided tour of three
// captioned stops, a two-question room quiz, the theme, the welcome page and the contact buttons. Each
// step checks what the editor says back; `authoredFields` reads what the document holds afterwards.

import { expect } from 'vitest';
import type { EditorDriver, Point } from './editorDriver.ts';

export const FLOOR_PLAN_PICTURE = '/usr/share/xplanet/images/earth.jpg';

export const AUTHORED = {
  accent: '#10b981',
  welcomeTitle: 'Welcome to the plant',
  phone: '+1 (555) 010-2030',
  email: 'hello@example.com',
  captions: ['Start at the lobby', 'Walk the floor', 'End in the new hall'],
  pinSpots: [
    [0.2, 0.3],
    [0.5, 0.6],
    [0.8, 0.4],
  ],
  questions: ['Which colour marks an emergency stop?', 'Read the safety notice, then confirm.'],
  answers: ['Green', 'Red'],
} as const;

const STATUS = '[data-testid="status-line"]';

export const statusLine = (d: EditorDriver) => d.evaluate<string>(`return document.querySelector('${STATUS}').textContent;`);

/** Waits until the status line reads `text` (or matches it). */
export async function expectStatus(d: EditorDriver, text: string | RegExp, timeoutMs = 20_000): Promise<void> {
  const pattern = typeof text === 'string' ? `t === ${JSON.stringify(text)}` : `${text}.test(t)`;
  try {
    await d.waitFor(`((t) => ${pattern})(document.querySelector('${STATUS}')?.textContent ?? '')`, timeoutMs);
  } catch {
    // Fails with what the status line says instead.
    const shown = await statusLine(d);
    if (typeof text === 'string') expect(shown).toBe(text);
    else expect(shown).toMatch(text);
  }
}

const openSection = (d: EditorDriver, title: string) => d.click(`nav button.nav-item[title="${title}"]`);
const openTab = (d: EditorDriver, label: string) => d.click({ css: '.settings-tabs button', text: label });
const count = (d: EditorDriver, css: string) => d.evaluate<number>(`return document.querySelectorAll(args[0]).length;`, css);
const centre = (box: { x: number; y: number; width: number; height: number }): Point => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });

/** Turns a switch on by clicking it, when it is off. */
async function switchOn(d: EditorDriver, css: string, text = ''): Promise<void> {
  const checked = `[...document.querySelectorAll(${JSON.stringify(css)})].find((e) => e.textContent.includes(${JSON.stringify(text)})).querySelector('input').checked`;
  if (!(await d.evaluate<boolean>(`return ${checked};`))) await d.click({ css, text });
  await d.waitFor(checked);
}

/** The sample has two scenes; a generated one makes three to pin and to visit. */
export async function addThirdScene(d: EditorDriver): Promise<void> {
  await openSection(d, 'Scenes');
  if ((await count(d, 'button[aria-label="Add generated scene"]')) === 0) await d.click('button[aria-label="Show the project explorer"]');
  await d.click('button[aria-label="Add generated scene"]');
  await d.waitFor(`document.querySelectorAll('.scene-card').length === 3`);
}

/** Uploads the floor plan, pins the three scenes from the quick picks, turns the first pin's cone, toggles the live map. */
export async function pinThreeScenesOnAFloorPlan(d: EditorDriver, shots: (name: string) => string): Promise<void> {
  await openSection(d, 'Maps');
  await d.click({ css: 'button[role="radio"]', text: 'Custom image' });
  await d.chooseFiles(() => d.click({ css: 'button', text: 'Upload a map' }), [FLOOR_PLAN_PICTURE]);
  await expectStatus(d, 'Imported floorplan earth.jpg');
  await d.waitFor(`document.querySelector('[data-testid="plan-picture"]')?.naturalWidth > 0`);

  const picture = await d.box('[data-testid="plan-picture"]');
  for (const [i, [fx, fy]] of AUTHORED.pinSpots.entries()) {
    const name = await d.evaluate<string>(`return document.querySelector('.quick-picks button').textContent.trim();`);
    await d.click('.quick-picks button');
    await d.waitFor(`document.querySelector('.quick-picks button.pill-on')?.textContent.trim() === ${JSON.stringify(name)}`);
    await d.clickAt({ x: picture.x + fx * picture.width, y: picture.y + fy * picture.height });
    await expectStatus(d, `Added ${name} to floorplan`);
    expect(await count(d, '[data-testid="plan-pin"]')).toBe(i + 1);
  }
  expect(await count(d, '.quick-picks')).toBe(0);

  // Select the first pin and drag its cone's handle to point right of the pin.
  await d.click('[data-testid="plan-pin"]');
  await d.waitFor(`document.querySelector('.cone-handle')`);
  const pin = centre(await d.box('[data-testid="plan-pin"]'));
  const handle = centre(await d.box('.cone-handle'));
  const path = [handle];
  for (let step = 1; step <= 6; step += 1) path.push({ x: handle.x + step * 15, y: handle.y + step * 6 });
  path.push({ x: pin.x + 80, y: pin.y });
  await d.drag(path);
  await expectStatus(d, 'Updated floorplan pin');
  const bearing = await d.evaluate<number>(`return Number(document.querySelector('[data-testid="plan-cone"]').dataset.bearing);`);
  expect(Math.abs(bearing - 90)).toBeLessThanOrEqual(2);
  await d.screenshot(shots('floorplan'));

  // The live map is on by default: off and on again, each time stored.
  const liveMap = `document.querySelector('label.live-map input').checked`;
  expect(await d.evaluate<boolean>(`return ${liveMap};`)).toBe(true);
  await d.click('label.live-map');
  await d.waitFor(`!${liveMap}`);
  await expectStatus(d, 'Updated visitor experience');
  await d.click('label.live-map');
  await d.waitFor(liveMap);
}

/** One stop per scene, each with its caption. */
export async function buildAGuidedTour(d: EditorDriver): Promise<void> {
  await openSection(d, 'Settings');
  await openTab(d, 'Guided tour');
  await d.click({ css: 'button', text: 'One stop per scene' });
  await expectStatus(d, 'Created a guided tour from your scenes');
  expect(await count(d, '[data-testid="guided-stop"]')).toBe(3);
  for (const [i, caption] of AUTHORED.captions.entries()) {
    await d.type(`input[aria-label="Caption of stop ${i + 1}"]`, caption);
    await expectStatus(d, 'Updated guided tour');
  }
  await d.waitFor(`document.querySelector('[data-testid="guided-summary"]').textContent === '3 stops · 24s'`);
}

/** A multiple-choice and a read-and-confirm question for the first room. */
export async function writeARoomQuiz(d: EditorDriver, shots: (name: string) => string): Promise<void> {
  await openTab(d, 'General');
  const quiz = '[data-testid="quiz-editor"]';
  await switchOn(d, `${quiz} label.toggle-row`);
  await d.click({ css: `${quiz} button`, text: 'Multiple choice' });
  await d.click({ css: `${quiz} button`, text: 'Read and confirm' });
  expect(await count(d, `${quiz} fieldset.quiz-question`)).toBe(2);
  // Only the multiple-choice question has answers.
  const prompt = (nth: number) => ({ css: `${quiz} fieldset.quiz-question input[aria-label="Question"]`, nth });
  await d.type(prompt(0), AUTHORED.questions[0]);
  await d.type(`${quiz} input[aria-label="Answer 1"]`, AUTHORED.answers[0]);
  await d.type(`${quiz} input[aria-label="Answer 2"]`, AUTHORED.answers[1]);
  await d.click(`${quiz} input[aria-label="Answer 2 is correct"]`);
  await d.type(prompt(1), AUTHORED.questions[1]);
  expect(await count(d, `${quiz} .field-problem`)).toBe(0);
  await d.screenshot(shots('quiz'));
}

/** Accent colour, a cinematic welcome page with a title, and a contact bar with a phone and an e-mail. */
export async function setTheLook(d: EditorDriver, shots: (name: string) => string): Promise<void> {
  await openTab(d, 'Look');
  await d.setValue('input[aria-label="Accent colour"]', AUTHORED.accent);
  await expectStatus(d, 'Updated project theme');

  await openTab(d, 'Welcome page');
  await switchOn(d, 'label.toggle-row', 'Show a welcome page before the tour');
  await d.click({ css: '.style-option', text: 'Cinematic' });
  await d.type(await fieldInput(d, 'Title'), AUTHORED.welcomeTitle);
  await expectStatus(d, 'Updated welcome page');

  await openTab(d, 'Contact bar');
  await switchOn(d, 'label.toggle-row', 'Show the contact bar');
  await d.type(await fieldInput(d, 'Call'), AUTHORED.phone);
  await d.type(await fieldInput(d, 'Email'), AUTHORED.email);
  await expectStatus(d, 'Updated visitor experience');
  const shown = await d.evaluate<string>(`return document.querySelector('[role="tabpanel"]').textContent;`);
  expect(shown).toContain("Opens the phone's dialler.");
  expect(shown).toContain('Opens a new email to you.');
  await d.screenshot(shots('contact'));
}

/** The whole road, in order: a third scene, the floor plan and its pins, the guided tour, the quiz, the look. */
export async function authorTheTourWideSettings(d: EditorDriver, shots: (name: string) => string): Promise<void> {
  await addThirdScene(d);
  await pinThreeScenesOnAFloorPlan(d, shots);
  await buildAGuidedTour(d);
  await writeARoomQuiz(d, shots);
  await setTheLook(d, shots);
}

/** A selector for the input of the settings field labelled exactly `label` (marked for the driver). */
async function fieldInput(d: EditorDriver, label: string): Promise<string> {
  await d.evaluate(
    `const field = [...document.querySelectorAll('label.field')].find((l) => l.querySelector('span')?.textContent.trim() === args[0]);
     if (!field) throw new Error('no field ' + args[0]);
     field.querySelector('input, textarea').dataset.roadField = args[0];`,
    label,
  );
  return `[data-road-field="${label}"]`;
}

/** The authored records of a tour document, as the checks compare them. */
export function authoredFields(doc: Record<string, any>) {
  return {
    floorplans: doc.floorplans,
    guidedTour: doc.guidedTour,
    quizzes: Object.fromEntries(doc.scenes.filter((s: any) => s.quiz).map((s: any) => [s.id, s.quiz])),
    theme: doc.theme,
    welcomePage: doc.welcomePage,
    contact: doc.viewer?.contact,
    floorplanMinimap: doc.viewer?.floorplanMinimap,
  };
}

/** What the road must have left in the document, whatever the editor's own view of it. */
export function expectTheRoadsFields(doc: Record<string, any>): void {
  const fields = authoredFields(doc);
  expect(fields.floorplans).toHaveLength(1);
  const [plan] = fields.floorplans;
  expect(plan.name).toBe('earth');
  expect(plan.markers.map((m: any) => m.sceneId)).toEqual(doc.scenes.map((s: any) => s.id));
  for (const [i, marker] of plan.markers.entries()) {
    expect(marker.x).toBeCloseTo(AUTHORED.pinSpots[i][0], 2);
    expect(marker.y).toBeCloseTo(AUTHORED.pinSpots[i][1], 2);
  }
  // The cone was turned to point right on the picture: heading plus the scene's starting yaw is 90°.
  const bearing = (((plan.markers[0].heading + (doc.scenes[0].initialView?.yaw ?? 0)) % 360) + 360) % 360;
  expect(Math.abs(bearing - 90)).toBeLessThanOrEqual(2);
  expect(fields.floorplanMinimap).toBe(true);

  expect(fields.guidedTour.enabled).toBe(true);
  expect(fields.guidedTour.stops.map((s: any) => [s.sceneId, s.caption, s.durationSeconds])).toEqual(
    doc.scenes.map((s: any, i: number) => [s.id, AUTHORED.captions[i], 8]),
  );

  const quiz = fields.quizzes[doc.scenes[0].id];
  expect(quiz.enabled).toBe(true);
  expect(quiz.questions.map((q: any) => [q.type, q.prompt])).toEqual([
    ['multiple-choice', AUTHORED.questions[0]],
    ['read-confirm', AUTHORED.questions[1]],
  ]);
  expect(quiz.questions[0].options.map((o: any) => [o.text, o.isCorrect])).toEqual([
    [AUTHORED.answers[0], false],
    [AUTHORED.answers[1], true],
  ]);

  expect(fields.theme.accentColor).toBe(AUTHORED.accent);
  expect(fields.welcomePage).toMatchObject({ enabled: true, themeId: 'cinematic', title: AUTHORED.welcomeTitle });
  expect(fields.contact).toMatchObject({ enabled: true, phone: AUTHORED.phone, email: AUTHORED.email });
}
