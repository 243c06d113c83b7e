/*
 * Builds the JavaScript that defines window.orivexHost, passing the caller key as the argument of
 * a function that is called on the spot. The methods of that object end in one inner call(), which
 * posts a JSON text over the WebKit message channel and turns the reply into a resolved or
 * rejected promise. The pieces of an imported file travel as POST requests instead, with the key
 * in a header. The script leaves without defining anything if the object exists already, if the
 * page is not the top frame at the app's own address, or if the channel is missing.
 */
#include "host/shell/bridge_script.h"

namespace orivex::shell {

// Keep in step with editor/host/bridge.ts (OrivexHostBridge) and host/shell/bridge_router.h (messages).
std::string bridgeScript(std::string_view callerKey) {
  // The literal stops right after the function's closing parenthesis, so that the return below can
  // append the call with the key. In call(), substring(1) drops the opening brace of the body, and
  // the key's text supplies a new one. importFile() sends a 20 MiB file as pieces at 0, 8 and 16
  // MiB, the third marked last; an empty file is one empty piece, also last. importPicked() polls
  // until its copy settles. The close hold is requested with the first close handler and released
  // with the last. convertFileSrc() encodes each path segment but keeps the slashes: "/a b/c"
  // becomes "/a%20b/c".
  static constexpr std::string_view kScript = R"JS((function (key) {
  'use strict';
  if (window.orivexHost) return;
  if (window.top !== window || location.protocol !== 'orivex:' || location.host !== 'app') return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.orivex;
  if (!channel) return;
  // Taken before the page runs, so later changes to the built-ins cannot see the key.
  var post = channel.postMessage.bind(channel);
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var fetchNative = window.fetch.bind(window);
  var later = window.setTimeout.bind(window);
  var encode = encodeURIComponent;

  function call(service, op, args) {
    var body;
    try {
      body = stringify({ service: service, op: op, args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject('The arguments of ' + op + ' cannot be sent to the host');
    }
    // The key joins the message by plain string concatenation: no function the page could replace sees it.
    return post('{"key":"' + key + '",' + body.substring(1)).then(function (text) {
      var reply = JSON.parse(text);
      if (reply.ok) return reply.result;
      throw reply.error;
    }, function (error) {
      throw String(error && error.message ? error.message : error);
    });
  }

  function nothing() {}

  // Streams a picked file to the project's assets/ folder in pieces of 8 MiB, each a POST carrying the
  // caller key in a header, so neither side ever holds more than a piece. The host answers every piece
  // with the bytes written so far, and the last with the stored file.
  var PIECE = 8 * 1024 * 1024;
  var imports = 0;
  function importFile(file, projectPath, fileName, options) {
    options = options || {};
    imports += 1;
    var id = 'import-' + imports;
    var onProgress = typeof options.onProgress === 'function' ? options.onProgress : nothing;
    var signal = options.signal;
    var address = 'orivex://app/host/import?id=' + id + '&project=' + encode(String(projectPath)) +
      '&name=' + encode(String(fileName));
    function send(offset) {
      var end = Math.min(offset + PIECE, file.size);
      var last = end >= file.size;
      return file.slice(offset, end).arrayBuffer().then(function (bytes) {
        if (signal && signal.aborted) {
          return call('import', 'cancel', { id: id }).then(function (text) { throw text; });
        }
        return fetchNative(address + '&offset=' + offset + (last ? '&last=1' : ''),
          { method: 'POST', body: bytes, headers: { 'X-Orivex-Key': key } });
      }).then(function (response) {
        return response.text();
      }).then(function (text) {
        var reply = parse(text);
        if (!reply.ok) throw reply.error;
        if (last) return reply.result;
        onProgress(reply.result.written);
        return send(end);
      });
    }
    return send(0).catch(function (error) {
      throw typeof error === 'string' ? error : String(error && error.message ? error.message : error);
    });
  }

  // Copies a file picked in the host's own dialog, named by its token, on a host thread. The copy
  // answers once the file is stored; meanwhile the page asks for the bytes written, at once and then
  // every 100 ms.
  function importPicked(token, projectPath, fileName, options) {
    options = options || {};
    imports += 1;
    var id = 'import-' + imports;
    var onProgress = typeof options.onProgress === 'function' ? options.onProgress : nothing;
    var signal = options.signal;
    var running = true;
    function poll() {
      if (!running) return;
      call('import', 'progress', { id: id }).then(function (state) {
        if (!running) return;
        if (state) onProgress(state.written);
        later(poll, 100);
      }, nothing);
    }
    function cancel() { call('import', 'cancel', { id: id }).catch(nothing); }
    if (signal) signal.addEventListener('abort', cancel);
    function finish() {
      running = false;
      if (signal) signal.removeEventListener('abort', cancel);
    }
    var copying = call('import', 'copy', { id: id, token: String(token), projectPath: String(projectPath), fileName: String(fileName) });
    poll();
    return copying.then(function (saved) { finish(); return saved; }, function (error) { finish(); throw error; });
  }

  var closeHandlers = [];
  window.addEventListener('orivex-close-requested', function () {
    closeHandlers.slice().forEach(function (handler) {
      try { handler(); } catch (error) { setTimeout(function () { throw error; }); }
    });
  });

  var host = {
    invoke: function (command, args) { return call('command', String(command), args === undefined ? {} : args); },
    importFile: importFile,
    importPicked: importPicked,
    discardImported: function (absolutePath) { return call('import', 'discard', { path: String(absolutePath) }); },
    dialog: Object.freeze({
      pickFiles: function (options) { return call('import', 'pick', { options: options || {} }); },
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
}))JS";
  // The key is hexadecimal: it needs no quoting inside the script's string literal.
  return std::string(kScript) + "('" + std::string(callerKey) + "');\n";
}

}  // namespace orivex::shell
