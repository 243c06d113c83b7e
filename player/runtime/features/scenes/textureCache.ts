// The small recency-ordered cache of panorama textures. Keys are panorama asset ids; an in-flight
// load is shared by every caller; the least recently used entry goes first, never a protected one.

export interface CacheEntry<T> {
  promise: Promise<T>;
  texture: T | null;
}

export const MAX_CACHED_PANORAMA_TEXTURES = 6;

export class PanoramaTextureCache<T> {
  private readonly entries = new Map<string, CacheEntry<T>>();

  constructor(
    private readonly dispose: (texture: T) => void,
    private readonly maxEntries = MAX_CACHED_PANORAMA_TEXTURES,
  ) {}

  get size(): number {
    return this.entries.size;
  }

  /** Ids from least to most recently used. */
  keys(): string[] {
    return [...this.entries.keys()];
  }

  get(id: string): CacheEntry<T> | undefined {
    return this.entries.get(id);
  }

  /** The finished texture of an entry, or null while absent or in flight. */
  readyTexture(id: string): T | null {
    return this.entries.get(id)?.texture ?? null;
  }

  /** Moves an entry to the most recent place. */
  touch(id: string): void {
    const entry = this.entries.get(id);
    if (!entry) return;
    this.entries.delete(id);
    this.entries.set(id, entry);
  }

  /**
   * The entry's promise: joins an existing entry (touching it) or starts `load`, stores its result
   * when it arrives and forgets the entry when it fails, then evicts down to the limit sparing `id`
   * and every id in `protectedIds`.
   */
  ensure(id: string, load: () => Promise<T>, protectedIds: Iterable<string> = []): Promise<T> {
    const existing = this.entries.get(id);
    if (existing) {
      this.touch(id);
      return existing.promise;
    }
    const entry: CacheEntry<T> = { promise: Promise.resolve(null as unknown as T), texture: null };
    entry.promise = load().then(
      (texture) => {
        if (this.entries.get(id) === entry) entry.texture = texture;
        return texture;
      },
      (error: unknown) => {
        if (this.entries.get(id) === entry) this.entries.delete(id);
        throw error;
      },
    );
    this.entries.set(id, entry);
    const spared = new Set([id, ...protectedIds]);
    while (this.entries.size > this.maxEntries && this.evictOne(spared)) {
      // keep evicting
    }
    return entry.promise;
  }

  /** Removes the least recently used entry not in `protectedIds`; false when none could go. */
  evictOne(protectedIds: ReadonlySet<string>): boolean {
    for (const [id, entry] of this.entries) {
      if (protectedIds.has(id)) continue;
      this.entries.delete(id);
      if (entry.texture) this.dispose(entry.texture);
      else entry.promise.then((texture) => this.dispose(texture), () => undefined);
      return true;
    }
    return false;
  }
}
