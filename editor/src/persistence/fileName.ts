/** The package's project file name: the tour name reduced to ASCII letters, digits, "-", "_" and dashes for spaces. */
export function projectFileName(name: string): string {
  const cleaned = (name ?? '')
    .trim()
    .replace(/[^A-Za-z0-9\-_ ]/g, '')
    .replace(/\s+/g, '-')
    .toLowerCase();
  return `${cleaned || 'vr-tour-project'}.json`;
}
