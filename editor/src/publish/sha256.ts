// SHA-256 of the files to publish. The web view's own digest takes only a complete buffer, so large
// files are fed in pieces to a streaming hash while they are read instead of being held whole.

import { sha256 } from '@noble/hashes/sha2.js';
import { bytesToHex } from '@noble/hashes/utils.js';

/**
 * Files up to this size are hashed whole by the web view's own digest, which is many times faster;
 * larger ones stream, so at most one such file is held in memory at a time.
 */
export const WHOLE_DIGEST_MAX_BYTES = 64 * 1024 * 1024;

/** SHA-256 of a file's bytes: whole when small enough and the page may use the digest, else chunk by chunk. */
export async function sha256OfBlob(blob: Blob, wholeDigestMaxBytes = WHOLE_DIGEST_MAX_BYTES): Promise<string> {
  const subtle = globalThis.crypto?.subtle;
  if (subtle && blob.size <= wholeDigestMaxBytes) {
    return bytesToHex(new Uint8Array(await subtle.digest('SHA-256', await blob.arrayBuffer())));
  }
  const hash = sha256.create();
  const reader = blob.stream().getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    hash.update(value);
  }
  return bytesToHex(hash.digest());
}
