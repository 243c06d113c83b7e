// Saved hotspot styles and the ready-made texts for information points.

import type { TourDocument } from '../model.ts';
import { applyHotspotPreset, createHotspotPreset, newEntityId } from '../model.ts';
import { edit } from './result.ts';
import type { EditResult } from './result.ts';
import { editHotspot, findHotspotIn, setInfoContent } from './hotspots.ts';

/** The question that names a new style. */
export const SAVE_STYLE_PROMPT = { title: 'Save hotspot style', field: 'Style name', confirmLabel: 'Save style' } as const;
export const STYLE_NAME_TAKEN = 'A style with this name already exists';

export const suggestedStyleName = (document: TourDocument) => `Style ${(document.hotspotPresets?.length ?? 0) + 1}`;

/** Whether a style with this (trimmed) name is already saved. */
export function styleNameTaken(document: TourDocument, name: string): boolean {
  const wanted = name.trim() || 'Style';
  return (document.hotspotPresets ?? []).some((p) => p.name === wanted);
}

/** The hotspot's appearance kept under a name; a taken name saves nothing. */
export function saveHotspotStyle(document: TourDocument, sceneId: string, hotspotId: string, name: string): EditResult | null {
  const hotspot = findHotspotIn(document, sceneId, hotspotId);
  if (!hotspot || styleNameTaken(document, name)) return null;
  const preset = createHotspotPreset(newEntityId('preset'), name, hotspot);
  return edit(
    { ...document, hotspotPresets: [...(document.hotspotPresets ?? []), preset] },
    `Saved style "${preset.name}" - apply it to any hotspot from Appearance`,
  );
}

export function deleteHotspotStyle(document: TourDocument, presetId: string): EditResult | null {
  const preset = document.hotspotPresets?.find((p) => p.id === presetId);
  if (!preset) return null;
  return edit({ ...document, hotspotPresets: document.hotspotPresets!.filter((p) => p.id !== presetId) }, `Deleted style "${preset.name}"`);
}

/** A saved style written over the hotspot's appearance. */
export function applyHotspotStyle(document: TourDocument, sceneId: string, hotspotId: string, presetId: string): EditResult | null {
  const preset = document.hotspotPresets?.find((p) => p.id === presetId);
  if (!preset) return null;
  return editHotspot(document, sceneId, hotspotId, 'Updated hotspot appearance', (h) => applyHotspotPreset(h, preset.appearance));
}

export const INFO_TEMPLATES = [
  { name: 'Safety', text: 'Visitors must follow posted safety instructions before entering this area.' },
  { name: 'Equipment', text: 'This point highlights key equipment, its purpose, and what visitors should notice.' },
  { name: 'Process', text: 'This step shows how the workflow moves through this part of the facility.' },
  { name: 'Access', text: 'Access is limited to authorized personnel. Check in before proceeding.' },
] as const;

/** An info hotspot's description becomes the template's text. */
export function applyInfoTemplate(document: TourDocument, sceneId: string, hotspotId: string, templateName: string): EditResult | null {
  const template = INFO_TEMPLATES.find((t) => t.name === templateName);
  return template ? setInfoContent(document, sceneId, hotspotId, { description: template.text }) : null;
}
