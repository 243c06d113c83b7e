// The export plug-in provider of this build: it carries no plug-ins, so both file lists are empty and
// the assistant's configuration file is empty. An export with the assistant enabled still writes
// `ai-bot-plugin/src/config.js` (empty), so a plug-in folder dropped in later finds its place.

import type { AiBotSettings } from '../model.ts';

export interface PluginFile {
  relativePath: string;
  contents: string;
}

export interface ExportPluginProvider {
  vrSyncPluginFiles: PluginFile[];
  aiBotPluginFiles: PluginFile[];
  buildAiBotConfigFileContents(aiBot: AiBotSettings): string;
}

export const emptyPluginProvider: ExportPluginProvider = {
  vrSyncPluginFiles: [],
  aiBotPluginFiles: [],
  buildAiBotConfigFileContents: () => '',
};

export async function loadExportPluginProvider(): Promise<ExportPluginProvider> {
  return emptyPluginProvider;
}
