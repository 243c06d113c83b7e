// The small module scripts that load the optional plug-ins placed next to an exported tour.

const VR_SYNC_BADGE_STYLE = [
  'position:fixed', 'top:8px', 'left:50%', 'transform:translateX(-50%)', 'z-index:99999', 'background:#18181b',
  'color:#ffffff', 'font:14px/1.4 system-ui,sans-serif', 'padding:6px 10px', 'border-radius:6px',
  'pointer-events:none',
].join(';');

/** The VR Sync bootstrap: starts a host or joins a session only when the address asks for it. */
export function buildVrSyncBootstrapScript(): string {
  return `
    <script type="module">
      const vrSyncParams = new URLSearchParams(window.location.search);
      const vrSyncMode = vrSyncParams.get('vrsync');
      if (vrSyncMode === 'host' || vrSyncMode === 'viewer') {
        Promise.all([import('./vr-sync-plugin/src/index.js'), import('./vr-sync-plugin/src/firebase-config.js')]).then(
          async ([syncModule, configModule]) => {
            const { VRSync } = syncModule;
            const { firebaseConfig } = configModule;
            const session = vrSyncParams.get('session') || '';
            // The badge says what is starting from its first moment, and leaves if it cannot start.
            const badge = document.createElement('div');
            badge.style.cssText = '${VR_SYNC_BADGE_STYLE}';
            badge.textContent = vrSyncMode === 'host' ? 'VR Sync: starting host...' : 'VR Sync: joining ' + session + '...';
            document.body.appendChild(badge);
            try {
              await VRSync.init({ firebaseConfig });
              if (vrSyncMode === 'host') {
                const code = await VRSync.startHost();
                badge.textContent = 'VR Sync HOST - code: ' + code;
              } else {
                const id = await VRSync.joinViewer(session);
                badge.textContent = 'VR Sync VIEWER - synced to ' + id;
              }
            } catch (error) {
              badge.remove();
              console.error('VR Sync could not start', error);
            }
          },
          (error) => {
            console.error('VR Sync plugin failed to load (is vr-sync-plugin/ present next to this file?)', error);
          },
        );
      }
    </script>`;
}

/** The AI assistant bootstrap: loads the plug-in and shows its entry for the scene already open. */
export function buildAiBotBootstrapScript(): string {
  return `
    <script type="module">
      import('./ai-bot-plugin/src/index.js').then(
        () => {
          if (typeof window.updateAiAssistant === 'function' && window.__aiBotHooks) {
            window.updateAiAssistant(window.__aiBotHooks.getActiveScene());
          }
        },
        (error) => {
          console.error('AI Bot plugin failed to load (is ai-bot-plugin/ present next to this file?)', error);
        },
      );
    </script>`;
}
