// The desktop shell injects one global object, `window.orivexHost`, before the page's own scripts run.
// The editor decides by its presence whether it runs inside the desktop application or in a plain browser.

export interface FileFilter {
  name: string;
  extensions: string[]; // without the dot, e.g. ["jpg", "png"]
}

/** A file the author picked in the host's own dialog: what the page may know of it. */
export interface HostPickedFile {
  token: string;
  name: string;
  size: number;
  /** The media type by its extension ("" when unknown, as a browser gives it). */
  type: string;
}

export interface UpdateInfo {
  version: string;
  notes: string;
  pubDate?: string;
}

export interface OrivexHostBridge {
  /** Runs one command of the host's command table. Resolves with its JSON result; rejects with the plain display-text string. */
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;

  /**
   * Streams a picked file into the project's `assets/` folder under the given name, in pieces (the same
   * rules and result as the `save_imported_asset` command, without Base64). `onProgress` hears the
   * bytes written so far after each piece; aborting `signal` cancels the import, which then rejects and
   * leaves no partial file.
   */
  importFile?(
    file: Blob,
    projectPath: string,
    fileName: string,
    options?: { onProgress?: (written: number) => void; signal?: AbortSignal },
  ): Promise<{ absolutePath: string; relativePath: string; sizeBytes: number }>;

  /**
   * Copies a file picked with `dialog.pickFiles` into the project's `assets/` folder on a host thread,
   * by its token (the same rules and result as `importFile`). `onProgress` hears the bytes written so
   * far; aborting `signal` cancels the copy, which then rejects and leaves no partial file.
   */
  importPicked?(
    token: string,
    projectPath: string,
    fileName: string,
    options?: { onProgress?: (written: number) => void; signal?: AbortSignal },
  ): Promise<{ absolutePath: string; relativePath: string; sizeBytes: number }>;

  /**
   * Removes a file `importPicked` stored that the editor then refused (a picture that does not decode);
   * resolves false when no copy of this session stored a file at that path.
   */
  discardImported?(absolutePath: string): Promise<boolean>;

  dialog: {
    /**
     * Native open dialog for media files; resolves with the chosen files (none when cancelled), each
     * named by a token the host alone can turn into its path.
     */
    pickFiles?(options?: { title?: string; filters?: FileFilter[]; multiple?: boolean }): Promise<HostPickedFile[]>;
    /** Native open dialog for one file; resolves with its absolute path, or null when cancelled. */
    openFile(options?: { title?: string; filters?: FileFilter[] }): Promise<string | null>;
    /** Native folder picker; resolves with the folder's absolute path, or null when cancelled. */
    openFolder(options?: { title?: string }): Promise<string | null>;
  };

  process: {
    exit(code?: number): Promise<void>;
    restart(): Promise<void>;
  };

  window: {
    /**
     * Registers the handler for the window's close request. While a handler is registered the shell
     * does not close the window itself: the page decides and calls `window.close()` or `process.exit()`.
     * Returns a function that removes the handler.
     */
    onCloseRequested(handler: () => void): () => void;
    close(): Promise<void>;
    setTitle(title: string): Promise<void>;
  };

  /** URL under which the page can load a file from a folder the host has made readable. */
  convertFileSrc(absolutePath: string): string;

  /** The platform's per-user credential store. Rejects with a clear text when no store is available. */
  credentials: {
    get(service: string, account: string): Promise<string | null>;
    set(service: string, account: string, secret: string): Promise<void>;
    delete(service: string, account: string): Promise<void>;
  };

  updater: {
    /** Resolves with the newer version offered by the signed feed, or null when up to date. */
    check(): Promise<UpdateInfo | null>;
    /** Downloads, verifies the signature, installs the update; the caller then restarts. */
    downloadAndInstall(): Promise<void>;
  };
}

declare global {
  interface Window {
    orivexHost?: OrivexHostBridge;
  }
}

/** The desktop bridge when the editor runs inside the studio window, else null. */
export function hostBridge(): OrivexHostBridge | null {
  return typeof window !== 'undefined' && window.orivexHost ? window.orivexHost : null;
}
