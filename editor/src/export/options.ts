export interface ExportOptions {
  removeBranding: boolean;
  optimizeImages: boolean;
  createZip: boolean;
  includeVrSync: boolean;
}

export const defaultExportOptions = (): ExportOptions => ({
  removeBranding: false,
  optimizeImages: true,
  createZip: false,
  includeVrSync: false,
});
