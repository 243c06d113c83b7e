#include "host/shell/bridge_script.h"

namespace orivex::shell {

// Keep in step with editor/host/bridge.ts (OrivexHostBridge) and host/shell/bridge_router.h (messages).
std::string_view bridgeScript() {
  static constexpr std::string_view kScript = R"JS((function () {
  'use strict';
  if (window.orivexHost) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.orivex;
  if (!channel) return;

  function call(service, op, args) {
    var message;
    try {
      message = JSON.stringify({ service: service, op: op, args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject('The arguments of ' + op + ' cannot be sent to the host');
    }
    return channel.postMessage(message).then(function (text) {
      var reply = JSON.parse(text);
      if (reply.ok) return reply.result;
      throw reply.error;
    }, function (error) {
      throw String(error && error.message ? error.message : error);
    });
  }

  function nothing() {}

  var closeHandlers = [];
  window.addEventListener('orivex-close-requested', function () {
    closeHandlers.slice().forEach(function (handler) {
      try { handler(); } catch (error) { setTimeout(function () { throw error; }); }
    });
  });

  var host = {
    invoke: function (command, args) { return call('command', String(command), args === undefined ? {} : args); },
    dialog: Object.freeze({
      openFile: function (options) { return call('dialog', 'openFile', { options: options || {} }); },
      openFolder: function (options) { return call('dialog', 'openFolder', { options: options || {} }); }
    }),
    process: Object.freeze({
      exit: function (code) { return call('process', 'exit', { code: code === undefined ? 0 : code }).then(nothing); },
      restart: function () { return call('process', 'restart', {}).then(nothing); }
    }),
    window: Object.freeze({
      onCloseRequested: function (handler) {
        closeHandlers.push(handler);
        if (closeHandlers.length === 1) call('window', 'holdClose', { hold: true }).catch(nothing);
        return function () {
          var index = closeHandlers.indexOf(handler);
          if (index < 0) return;
          closeHandlers.splice(index, 1);
          if (closeHandlers.length === 0) call('window', 'holdClose', { hold: false }).catch(nothing);
        };
      },
      close: function () { return call('window', 'close', {}).then(nothing); },
      setTitle: function (title) { return call('window', 'setTitle', { title: String(title) }).then(nothing); }
    }),
    convertFileSrc: function (absolutePath) {
      var path = String(absolutePath);
      if (path.charAt(0) !== '/') path = '/' + path;
      return 'orivex-file://localhost' + path.split('/').map(encodeURIComponent).join('/');
    },
    credentials: Object.freeze({
      get: function (service, account) {
        return call('credentials', 'get', { service: service, account: account });
      },
      set: function (service, account, secret) {
        return call('credentials', 'set', { service: service, account: account, secret: secret }).then(nothing);
      },
      delete: function (service, account) {
        return call('credentials', 'delete', { service: service, account: account }).then(nothing);
      }
    }),
    updater: Object.freeze({
      check: function () { return call('updater', 'check', {}); },
      downloadAndInstall: function () { return call('updater', 'downloadAndInstall', {}).then(nothing); }
    })
  };
  Object.defineProperty(window, 'orivexHost', { value: Object.freeze(host), enumerable: true });
})();
)JS";
  return kScript;
}

}  // namespace orivex::shell
