// Document checks: what is wrong with a document, in plain sentences for the author, in a fixed order.
// Reads only and never throws, also on documents that were not repaired.

import { isMediaHotspotType } from './hotspot-tables.ts';
import type { TourDocument } from './types.ts';
import { LABEL_MODES } from './types.ts';
import { isFiniteNumber, isRecord, recordOf, recordsOf } from './util.ts';

export interface ValidateOptions {
  /**
   * The assistant's access key as held in the credential store. When not given, the document's own
   * `aiBot.apiKey` is used.
   */
  aiBotApiKey?: string;
}

type Rec = Record<string, unknown>;

function idSet(records: Rec[]): Set<unknown> {
  return new Set(records.map((r) => r.id));
}

function isSet(value: unknown): boolean {
  return value !== undefined && value !== null && value !== '';
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : value === undefined || value === null ? '' : String(value);
}

function outside(value: unknown, min: number, max: number): boolean {
  return isFiniteNumber(value) && (value < min || value > max);
}

/** The list of problems of a document; empty when it is fine. */
export function validateTourDocument(document: TourDocument, options: ValidateOptions = {}): string[] {
  const doc = recordOf(document);
  const messages: string[] = [];
  const assets = idSet(recordsOf<Rec>(doc.assets));
  const scenes = recordsOf<Rec>(doc.scenes);
  const sceneIds = idSet(scenes);
  const areaIds = idSet(recordsOf<Rec>(doc.areas));

  const settings = recordOf(doc.settings);
  if (isSet(settings.startSceneId) && !sceneIds.has(settings.startSceneId)) {
    messages.push('The configured start scene does not exist.');
  }

  const aiBot = recordOf(doc.aiBot);
  const key = options.aiBotApiKey ?? aiBot.apiKey;
  if (aiBot.enabled === true && text(key).trim() === '') {
    messages.push('AI Voice Assistant is enabled but no API key is set.');
  }

  const welcome = recordOf(doc.welcomePage);
  if (isSet(welcome.logoAssetId) && welcome.logoAssetId !== 'none' && !assets.has(welcome.logoAssetId)) {
    messages.push('The welcome page logo references a missing asset.');
  }
  if (isSet(welcome.backgroundAssetId) && !assets.has(welcome.backgroundAssetId)) {
    messages.push('The welcome page background references a missing asset.');
  }

  for (const scene of scenes) {
    const sceneName = text(scene.name);
    if (isSet(scene.areaId) && areaIds.size > 0 && !areaIds.has(scene.areaId)) {
      messages.push(`Scene "${sceneName}" references a missing area.`);
    }
    if (isSet(scene.thumbnailAssetId) && !assets.has(scene.thumbnailAssetId)) {
      messages.push(`Scene "${sceneName}" references a missing thumbnail asset.`);
    }
    if (!assets.has(scene.panoramaAssetId)) {
      messages.push(`Scene "${sceneName}" references a missing panorama asset.`);
    }

    const hotspots = recordsOf<Rec>(scene.hotspots);
    for (const hotspot of hotspots) {
      const label = text(hotspot.label);
      const position = recordOf(hotspot.position);
      if (outside(position.yaw, -180, 180)) messages.push(`Hotspot "${label}" has yaw outside -180 to 180.`);
      if (outside(position.pitch, -90, 90)) messages.push(`Hotspot "${label}" has pitch outside -90 to 90.`);
      if (isSet(hotspot.iconSize) && (!isFiniteNumber(hotspot.iconSize) || outside(hotspot.iconSize, 24, 72))) {
        messages.push(`Hotspot "${label}" has icon size outside 24 to 72.`);
      }
      if (hotspot.labelMode !== undefined && !(LABEL_MODES as readonly unknown[]).includes(hotspot.labelMode)) {
        messages.push(`Hotspot "${label}" has an invalid label display mode.`);
      }
      if (hotspot.type === 'info' && isSet(hotspot.objectAssetId) && !assets.has(hotspot.objectAssetId)) {
        messages.push(`Info hotspot "${label}" references a missing 3D object asset.`);
      }
      if (hotspot.type === 'navigation' && !sceneIds.has(hotspot.targetSceneId)) {
        messages.push(`Navigation hotspot "${label}" points to a missing scene.`);
      }
      if (hotspot.type === 'text') {
        if (text(hotspot.text).trim() === '') messages.push(`Wall text hotspot "${label}" needs text content.`);
        if (isSet(hotspot.textSize) && (!isFiniteNumber(hotspot.textSize) || outside(hotspot.textSize, 24, 96))) {
          messages.push(`Wall text hotspot "${label}" has text size outside 24 to 96.`);
        }
        if (hotspot.textAlign !== undefined && !['left', 'center', 'right'].includes(hotspot.textAlign as string)) {
          messages.push(`Wall text hotspot "${label}" has an invalid alignment.`);
        }
      }
      if (isMediaHotspotType(hotspot.type) && !assets.has(hotspot.assetId)) {
        messages.push(
          hotspot.type === 'object'
            ? `3D object hotspot "${label}" references a missing asset.`
            : `Media hotspot "${label}" references a missing asset.`,
        );
      }
    }

    if (isRecord(scene.quiz)) {
      const quiz = scene.quiz;
      const hotspotIds = idSet(hotspots);
      if (outside(quiz.passThreshold, 0, 100)) {
        messages.push(`Scene "${sceneName}" quiz pass threshold must be between 0 and 100.`);
      }
      for (const question of recordsOf<Rec>(quiz.questions)) {
        const prompt = text(question.prompt);
        if (isFiniteNumber(question.points) && question.points < 0) {
          messages.push(`Quiz question "${prompt}" in scene "${sceneName}" has negative points.`);
        }
        const referenced: unknown[] = [];
        for (const field of ['correctHotspotIds', 'decoyHotspotIds', 'sequenceHotspotIds'] as const) {
          if (Array.isArray(question[field])) referenced.push(...(question[field] as unknown[]));
        }
        if (isSet(question.hotspotId)) referenced.push(question.hotspotId);
        for (const id of referenced) {
          if (!hotspotIds.has(id)) messages.push(`Quiz question "${prompt}" in scene "${sceneName}" references a missing hotspot.`);
        }
        if (question.type === 'multiple-choice') {
          const correct = recordsOf<Rec>(question.options).filter((option) => option.isCorrect === true).length;
          if (correct !== 1) {
            messages.push(`Quiz question "${prompt}" in scene "${sceneName}" must have exactly one correct option.`);
          }
        }
      }
    }
  }
  return messages;
}
