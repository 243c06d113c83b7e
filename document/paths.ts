// The relative-path rule for files inside a project or package folder, as the host applies it: a
// trimmed, non-empty path of "/"-separated parts, none of them empty, "." or "..", no part holding
// "\", nothing beginning with "/" or "\", and no ":" anywhere (drive letters, URL schemes). A path that
// passes can only name something below the folder it is joined to.

/** The trimmed path when it follows the rule, else null. */
export function safeRelativePath(text: string): string | null {
  const trimmed = text.trim();
  if (trimmed === '' || trimmed.startsWith('/') || trimmed.startsWith('\\') || trimmed.includes(':')) return null;
  const parts = trimmed.split('/');
  if (parts.some((part) => part === '' || part === '.' || part === '..' || part.includes('\\'))) return null;
  return trimmed;
}

/**
 * True when an asset's `relativePath` is set but breaks the rule or is not text. Such a record must
 * never be used to read a file. An absent or empty path names no file and is not unsafe.
 */
export function isUnsafeAssetPath(relativePath: unknown): boolean {
  if (relativePath === undefined || relativePath === null || relativePath === '') return false;
  return typeof relativePath !== 'string' || safeRelativePath(relativePath) === null;
}
