// An in-memory stand-in for the desktop bridge, used by the session's unit tests.

import type { OrivexHostBridge } from '../../host/bridge.ts';

export class MemoryStorage implements Storage {
  private map = new Map<string, string>();
  get length() {
    return this.map.size;
  }
  clear() {
    this.map.clear();
  }
  getItem(key: string) {
    return this.map.has(key) ? this.map.get(key)! : null;
  }
  key(index: number) {
    return [...this.map.keys()][index] ?? null;
  }
  removeItem(key: string) {
    this.map.delete(key);
  }
  setItem(key: string, value: string) {
    this.map.set(key, String(value));
  }
}

export interface FakeHost extends OrivexHostBridge {
  files: Map<string, string>;
  calls: Array<{ command: string; args: Record<string, unknown> }>;
  secrets: Map<string, string>;
  exits: number[];
  closed: number;
  /** Commands that reject with the given display text. */
  failing: Map<string, string>;
  projectsRoot: string;
  /** What the folder picker answers. */
  pickedFolder: string | null;
  /** Project file paths whose writes fail. */
  readOnlyPaths: Set<string>;
  /** The refusal of the credential store, while it is unavailable. */
  credentialsUnavailable: string | null;
  /** Holds every later call of a command until the returned function is called. */
  hold(command: string): () => void;
}

export function fakeHost(): FakeHost {
  const files = new Map<string, string>();
  const calls: FakeHost['calls'] = [];
  const secrets = new Map<string, string>();
  const failing = new Map<string, string>();
  const exits: number[] = [];
  const held = new Map<string, Promise<void>>();
  const root = '/home/author/Documents/Orivex Studio/Projects';
  const host: FakeHost = {
    files,
    calls,
    secrets,
    exits,
    closed: 0,
    failing,
    projectsRoot: root,
    pickedFolder: null,
    readOnlyPaths: new Set(),
    credentialsUnavailable: null,
    hold(command: string) {
      let release = () => undefined as void;
      held.set(command, new Promise<void>((resolve) => (release = resolve)));
      return () => {
        held.delete(command);
        release();
      };
    },
    async invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
      calls.push({ command, args });
      const gate = held.get(command);
      if (gate) await gate;
      if (failing.has(command)) throw failing.get(command);
      const request = (args.request ?? {}) as Record<string, string>;
      switch (command) {
        case 'list_projects': {
          const list = [...files.entries()]
            .filter(([path]) => path.startsWith(root) && path.endsWith('/project.json'))
            .map(([path, text]) => {
              try {
                const doc = JSON.parse(text);
                return { path, name: doc.name, sceneCount: doc.scenes.length, updatedAt: Date.parse(doc.updatedAt) / 1000 };
              } catch {
                return { path, name: path.split('/').slice(-2)[0], sceneCount: 0, updatedAt: 0 };
              }
            })
            .sort((a, b) => b.updatedAt - a.updatedAt);
          return list as T;
        }
        case 'create_project_folder': {
          const path = `${root}/${String(args.name)}/project.json`;
          return path as T;
        }
        case 'save_project_file':
          if (host.readOnlyPaths.has(request.path)) throw 'Filesystem error: read-only';
          files.set(request.path, request.contents);
          return { path: request.path, contents: request.contents } as T;
        case 'load_project_file': {
          const path = String(args.path);
          if (!files.has(path)) throw 'Filesystem error: No such file or directory';
          return { path, contents: files.get(path) } as T;
        }
        case 'delete_recovery_file':
          files.delete(String(args.path));
          return null as T;
        case 'delete_project_folder': {
          const folder = String(args.path).replace(/\/project\.json$/, '/');
          for (const key of [...files.keys()]) if (key.startsWith(folder)) files.delete(key);
          return null as T;
        }
        case 'save_imported_asset': {
          const relativePath = `assets/${request.fileName}`;
          const absolutePath = String(request.projectPath).replace(/project\.json$/, relativePath);
          files.set(absolutePath, request.base64Contents);
          return { absolutePath, relativePath, sizeBytes: Math.floor((request.base64Contents.length * 3) / 4) } as T;
        }
        case 'prepare_tour_preview_dir':
          return '/home/author/.local/share/orivex-studio/preview' as T;
        case 'start_tour_preview':
          return 'http://127.0.0.1:47001/' as T;
        case 'open_in_browser':
          return null as T;
        case 'export_project_package': {
          const r = args.request as { projectFileName: string; assets: unknown[]; createZip?: boolean; destinationDir: string };
          files.set(`${r.destinationDir}/${r.projectFileName}`, JSON.stringify(args.request));
          return { fileName: r.projectFileName, assetCount: r.assets.length, zipPath: r.createZip ? `${r.destinationDir}.zip` : null } as T;
        }
        default:
          throw `Unknown command ${command}`;
      }
    },
    dialog: {
      openFile: async () => null,
      openFolder: async () => host.pickedFolder,
    },
    process: {
      exit: async (code = 0) => {
        exits.push(code);
      },
      restart: async () => undefined,
    },
    window: {
      onCloseRequested: () => () => undefined,
      close: async () => {
        host.closed += 1;
      },
      setTitle: async () => undefined,
    },
    convertFileSrc: (path: string) => `orivex-file://localhost/${encodeURIComponent(path)}`,
    credentials: {
      get: async (service, account) => {
        if (host.credentialsUnavailable) throw host.credentialsUnavailable;
        return secrets.get(`${service}|${account}`) ?? null;
      },
      set: async (service, account, secret) => {
        if (host.credentialsUnavailable) throw host.credentialsUnavailable;
        secrets.set(`${service}|${account}`, secret);
      },
      delete: async (service, account) => {
        secrets.delete(`${service}|${account}`);
      },
    },
    updater: {
      check: async () => null,
      downloadAndInstall: async () => undefined,
    },
  };
  return host;
}
