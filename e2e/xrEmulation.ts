// A small WebXR device for headless Chromium, installed into a page before its scripts run: a
// `navigator.xr` that offers `immersive-vr`, sessions with reference spaces, a frame loop that yields the
// head and controller poses the test scripts, select events, and the WebGL layer three.js draws into (the
// page's own canvas, left eye in the left half, right eye in the right half). three.js's real WebXR path
// runs on it unchanged.

/** What the test reads and steers in the page, as `window.__xrEmulation`. */
export interface XrEmulationControl {
  /** Turns the head to a direction (degrees; yaw clockwise from −Z seen from above, pitch up). */
  head(yaw: number, pitch: number): void;
  /** Points controller 0 or 1 in a direction from just below the head. */
  controller(index: number, yaw: number, pitch: number): void;
  /** Presses and releases a controller's trigger (`selectstart`, `select`, `selectend`). */
  select(index: number): void;
  /** The session modes asked for so far, with their options. */
  readonly requests: Array<{ mode: string; init: unknown }>;
  /** Whether a session is running. */
  running(): boolean;
  /** Frames the session has delivered. */
  frames(): number;
  /** Ends the running session as the headset's own exit would. */
  exit(): void;
  /**
   * Starts reading the drawn colour at points of the layer (fractions of its width and height from the
   * top left) after every frame, as the headset's display would see it.
   */
  watch(points: Array<[number, number]>): void;
  /** The colours read since `watch`, one list of [r, g, b] per frame (the newest 600 frames). */
  samples(): Array<Array<[number, number, number]>>;
}

export interface XrEmulationOptions {
  /** The device refuses every session request (support is still reported). */
  refuse?: boolean;
}

/** The page script; pass it to `page.addInitScript(installXrEmulation, options)`. Self-contained. */
export function installXrEmulation(options: XrEmulationOptions = {}): void {
  const DEG = Math.PI / 180;
  const EYE_OFFSET = 0.032;
  const pose = { head: { yaw: 0, pitch: 0 }, controllers: [{ yaw: 0, pitch: -20 }, { yaw: 0, pitch: -20 }] };

  /** Column-major rigid transform: turn by yaw about Y, then by pitch about X; then move. */
  function transform(yaw: number, pitch: number, offset: [number, number, number] = [0, 0, 0]) {
    const a = -yaw * DEG;
    const b = pitch * DEG;
    const ca = Math.cos(a), sa = Math.sin(a), cb = Math.cos(b), sb = Math.sin(b);
    const r = [ca, 0, -sa, sa * sb, cb, ca * sb, sa * cb, -sb, ca * cb];
    // The offset is given in the rotated frame (x to the right of the view).
    const t = [0, 1, 2].map((i) => r[i]! * offset[0] + r[3 + i]! * offset[1] + r[6 + i]! * offset[2]);
    const matrix = new Float32Array([r[0]!, r[1]!, r[2]!, 0, r[3]!, r[4]!, r[5]!, 0, r[6]!, r[7]!, r[8]!, 0, t[0]!, t[1]!, t[2]!, 1]);
    return { matrix, position: { x: t[0], y: t[1], z: t[2], w: 1 }, orientation: { x: 0, y: 0, z: 0, w: 1 } };
  }

  function projection(aspect: number): Float32Array {
    const near = 0.05, far = 100;
    const f = 1 / Math.tan(45 * DEG);
    return new Float32Array([f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (far + near) / (near - far), -1, 0, 0, (2 * far * near) / (near - far), 0]);
  }

  class FakeLayer {
    framebuffer = null;
    framebufferWidth: number;
    framebufferHeight: number;
    constructor(_session: unknown, gl: WebGLRenderingContext) {
      layerContext = gl;
      this.framebufferWidth = gl.drawingBufferWidth;
      this.framebufferHeight = gl.drawingBufferHeight;
    }
    getViewport(view: { eye: string }) {
      const half = Math.floor(this.framebufferWidth / 2);
      return view.eye === 'left'
        ? { x: 0, y: 0, width: half, height: this.framebufferHeight }
        : { x: half, y: 0, width: this.framebufferWidth - half, height: this.framebufferHeight };
    }
  }

  const inputSources = ['left', 'right'].map((handedness) => ({
    handedness,
    targetRayMode: 'tracked-pointer',
    targetRaySpace: { space: 'ray' },
    gripSpace: { space: 'grip' },
    profiles: ['generic-trigger'],
  }));

  let session: FakeSession | null = null;
  let frameCount = 0;
  let layerContext: WebGLRenderingContext | null = null;
  let watched: Array<[number, number]> = [];
  const samples: Array<Array<[number, number, number]>> = [];

  function sampleFrame(): void {
    const gl = layerContext;
    if (!gl || watched.length === 0) return;
    const pixel = new Uint8Array(4);
    samples.push(
      watched.map(([fx, fy]) => {
        const x = Math.min(gl.drawingBufferWidth - 1, Math.floor(fx * gl.drawingBufferWidth));
        const y = Math.min(gl.drawingBufferHeight - 1, Math.floor((1 - fy) * gl.drawingBufferHeight));
        gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        return [pixel[0]!, pixel[1]!, pixel[2]!];
      }),
    );
    if (samples.length > 600) samples.shift();
  }

  class FakeSession extends EventTarget {
    renderState: Record<string, unknown> = { baseLayer: null, depthNear: 0.1, depthFar: 1000, inlineVerticalFieldOfView: null };
    visibilityState = 'visible';
    environmentBlendMode = 'opaque';
    enabledFeatures = ['local'];
    inputSources = inputSources;
    private callbacks = new Map<number, (time: number, frame: unknown) => void>();
    private nextHandle = 1;
    private ended = false;
    private announced = false;

    updateRenderState(state: Record<string, unknown>) {
      Object.assign(this.renderState, state);
    }
    requestReferenceSpace(type: string) {
      return Promise.resolve({ type, getOffsetReferenceSpace: () => ({ type }) });
    }
    requestAnimationFrame(callback: (time: number, frame: unknown) => void): number {
      const handle = this.nextHandle++;
      this.callbacks.set(handle, callback);
      if (!this.announced) {
        // The controllers connect once three.js listens for them.
        this.announced = true;
        setTimeout(() => this.dispatch('inputsourceschange', { added: inputSources, removed: [] }), 0);
      }
      if (this.callbacks.size === 1) window.requestAnimationFrame((time) => this.tick(time));
      return handle;
    }
    cancelAnimationFrame(handle: number) {
      this.callbacks.delete(handle);
    }
    end() {
      if (!this.ended) {
        this.ended = true;
        this.callbacks.clear();
        session = null;
        this.dispatch('end', {});
      }
      return Promise.resolve();
    }
    frame() {
      const layer = this.renderState.baseLayer as FakeLayer | null;
      const aspect = layer ? layer.framebufferWidth / 2 / Math.max(1, layer.framebufferHeight) : 1;
      const { yaw, pitch } = pose.head;
      return {
        session: this,
        getViewerPose: () => ({
          transform: transform(yaw, pitch),
          emulatedPosition: false,
          views: (['left', 'right'] as const).map((eye) => ({
            eye,
            transform: transform(yaw, pitch, [eye === 'left' ? -EYE_OFFSET : EYE_OFFSET, 0, 0]),
            projectionMatrix: projection(aspect),
          })),
        }),
        getPose: (space: unknown) => {
          const index = inputSources.findIndex((source) => source.targetRaySpace === space || source.gripSpace === space);
          if (index < 0) return null;
          const aim = pose.controllers[index]!;
          return { transform: transform(aim.yaw, aim.pitch, [index === 0 ? -0.15 : 0.15, -0.3, 0]), emulatedPosition: false };
        },
      };
    }
    dispatch(type: string, fields: Record<string, unknown>) {
      const event = new Event(type);
      Object.assign(event, { session: this, ...fields });
      this.dispatchEvent(event);
    }
    private tick(time: number) {
      if (this.ended) return;
      const due = [...this.callbacks.values()];
      this.callbacks.clear();
      const frame = this.frame();
      frameCount += 1;
      for (const callback of due) callback(time, frame);
      // The drawing buffer still holds this frame until the task ends.
      sampleFrame();
    }
  }

  const xr = Object.assign(new EventTarget(), {
    isSessionSupported: (mode: string) => Promise.resolve(mode === 'immersive-vr'),
    requestSession(mode: string, init: unknown) {
      control.requests.push({ mode, init });
      if (options.refuse || mode !== 'immersive-vr' || session) return Promise.reject(new DOMException('The device is busy.', 'NotSupportedError'));
      session = new FakeSession();
      return Promise.resolve(session);
    },
  });

  const control: XrEmulationControl = {
    head(yaw, pitch) {
      pose.head = { yaw, pitch };
    },
    controller(index, yaw, pitch) {
      pose.controllers[index] = { yaw, pitch };
    },
    select(index) {
      const running = session;
      if (!running) return;
      for (const type of ['selectstart', 'select', 'selectend']) running.dispatch(type, { inputSource: inputSources[index], frame: running.frame() });
    },
    requests: [],
    running: () => session !== null,
    frames: () => frameCount,
    exit: () => void session?.end(),
    watch(points) {
      watched = points;
      samples.length = 0;
    },
    samples: () => samples.map((frame) => frame.map((rgb) => [...rgb] as [number, number, number])),
  };

  Object.defineProperty(navigator, 'xr', { value: xr, configurable: true });
  Object.defineProperty(window, 'XRWebGLLayer', { value: FakeLayer, configurable: true, writable: true });
  for (const context of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (context) Object.defineProperty(context.prototype, 'makeXRCompatible', { value: () => Promise.resolve(), configurable: true });
  }
  (window as unknown as { __xrEmulation: XrEmulationControl }).__xrEmulation = control;
}
