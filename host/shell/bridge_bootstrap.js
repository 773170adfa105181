// Creates window.__korvexHost on pages of the client's own origin once the
// host's QWebChannel is reachable. Injected at document creation after Qt's
// qwebchannel.js; see bridge.h for the channel protocol.
//
//   __korvexHost.invoke(command, args) -> Promise resolving to the command's
//       JSON result, rejected with the failure message (a string).
//   __korvexHost.on(name, callback) -> function that removes the listener;
//       callback(payload, name) with the parsed JSON payload.
//   __korvexHost.getVersion() -> Promise<string>
//   __korvexHost.getCurrentLinks() -> Promise<string[] | null>
//   __korvexHost.openExternal(url) -> Promise<boolean>
//   __korvexHost.openDownloadFolder(id) -> Promise<boolean> (a download's id from
//       the download event)
//   __korvexHost.events: names of the host's events.
// Qt WebEngine 6.4 cannot fetch() URLs of a custom scheme ("URL scheme is not
// supported"), while XMLHttpRequest can. Same-origin fetches of the client's
// own files (text tables and the like) therefore go through XHR here.
(function () {
  'use strict';
  if (location.protocol !== '@KORVEX_APP_SCHEME@:' || window.__korvexFetchShim) return;
  var nativeFetch = window.fetch;
  function targetUrl(input) {
    var raw = typeof input === 'string' || input instanceof URL ? String(input) : input && input.url;
    try {
      return new URL(raw, location.href);
    } catch (e) {
      return null;
    }
  }
  function xhrFetch(url, input, init) {
    init = init || {};
    var request = input instanceof Request ? input : null;
    var method = (init.method || (request && request.method) || 'GET').toUpperCase();
    var headers = new Headers(init.headers || (request && request.headers) || undefined);
    var signal = init.signal || (request && request.signal);
    return new Promise(function (resolve, reject) {
      if (signal && signal.aborted) {
        reject(new DOMException('The operation was aborted.', 'AbortError'));
        return;
      }
      var xhr = new XMLHttpRequest();
      xhr.open(method, url.href, true);
      xhr.responseType = 'arraybuffer';
      headers.forEach(function (value, name) {
        xhr.setRequestHeader(name, value);
      });
      xhr.onload = function () {
        var responseHeaders = new Headers();
        xhr
          .getAllResponseHeaders()
          .trim()
          .split(/[\r\n]+/)
          .forEach(function (line) {
            var i = line.indexOf(':');
            if (i > 0) responseHeaders.append(line.slice(0, i).trim(), line.slice(i + 1).trim());
          });
        var status = xhr.status || 200;
        var nullBody = status === 204 || status === 205 || status === 304 || method === 'HEAD';
        resolve(
          new Response(nullBody ? null : xhr.response, {
            status: status,
            statusText: xhr.statusText,
            headers: responseHeaders,
          }),
        );
      };
      xhr.onerror = function () {
        reject(new TypeError('Failed to fetch'));
      };
      xhr.onabort = function () {
        reject(new DOMException('The operation was aborted.', 'AbortError'));
      };
      if (signal) {
        signal.addEventListener('abort', function () {
          xhr.abort();
        });
      }
      xhr.send(method === 'GET' || method === 'HEAD' ? null : init.body);
    });
  }
  window.fetch = function (input, init) {
    var url = targetUrl(input);
    if (url && url.protocol === location.protocol) return xhrFetch(url, input, init);
    return nativeFetch.apply(this, arguments);
  };
  window.__korvexFetchShim = true;
})();

(function () {
  'use strict';
  if (window.__korvexHost) return;
  if (location.origin !== '@KORVEX_TRUSTED_ORIGIN@') return;
  var transport = window.qt && window.qt.webChannelTransport;
  if (!transport || typeof QWebChannel !== 'function') return;

  var listeners = new Map();
  var pending = new Map();
  var nextId = 1;

  function parseJson(text) {
    try {
      return JSON.parse(text);
    } catch (e) {
      return null;
    }
  }

  function dispatch(name, payloadJson) {
    var set = listeners.get(name);
    if (!set) return;
    var payload = parseJson(payloadJson);
    Array.from(set).forEach(function (cb) {
      try {
        cb(payload, name);
      } catch (e) {
        console.error('[host] listener of ' + name + ' failed', e);
      }
    });
  }

  var bridge = new Promise(function (resolve) {
    new QWebChannel(transport, function (channel) {
      var b = channel.objects.korvexBridge;
      b.event.connect(dispatch);
      b.reply.connect(function (callId, envelopeJson) {
        var p = pending.get(callId);
        if (!p) return;
        pending.delete(callId);
        var env = parseJson(envelopeJson) || { ok: false, error: 'invalid host reply' };
        if (env.ok) p.resolve(env.value === undefined ? null : env.value);
        else p.reject(env.error);
      });
      resolve(b);
    });
  });

  function call(method) {
    var rest = Array.prototype.slice.call(arguments, 1);
    return bridge.then(function (b) {
      return new Promise(function (resolve) {
        b[method].apply(b, rest.concat([resolve]));
      });
    });
  }

  var host = {
    invoke: function (command, args) {
      var argsJson = JSON.stringify(args === undefined || args === null ? {} : args);
      return bridge.then(function (b) {
        return new Promise(function (resolve, reject) {
          var id = String(nextId++);
          pending.set(id, { resolve: resolve, reject: reject });
          b.invoke(id, String(command), argsJson);
        });
      });
    },
    on: function (name, callback) {
      var set = listeners.get(name);
      if (!set) listeners.set(name, (set = new Set()));
      set.add(callback);
      return function () {
        set.delete(callback);
      };
    },
    getVersion: function () {
      return call('appVersion');
    },
    getCurrentLinks: function () {
      return call('currentLinks').then(parseJson);
    },
    openExternal: function (url) {
      return call('openExternal', String(url));
    },
    openDownloadFolder: function (id) {
      return call('openDownloadFolder', Number(id));
    },
    events: Object.freeze({
      ssoResult: 'sso-result',
      launcherHandoff: 'launcher-handoff',
      sessionChanged: 'korvex-session-changed',
      identityChanged: 'korvex-identity-changed',
      deepLinks: '@KORVEX_DEEP_LINK_EVENT@',
      download: '@KORVEX_DOWNLOAD_EVENT@',
      print: '@KORVEX_PRINT_EVENT@',
    }),
  };
  Object.defineProperty(window, '__korvexHost', {
    value: Object.freeze(host),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
