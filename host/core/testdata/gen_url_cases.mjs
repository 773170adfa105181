// Generates url_cases.json: inputs for the URL parser with what Node's WHATWG
// URL implementation makes of them (href, or null when it is no URL, and the
// form-decoded query parameters). Run from this directory with
//   node gen_url_cases.mjs > url_cases.json
// The inputs are hand-picked cases plus combinations drawn by a fixed-seed
// generator, so the file only changes when this script does.

const hand = [
  'korvex-finance://sso/result?code=a%20b&state=x',
  'korvex-finance://sso/result?',
  'korvex-finance://sso/result',
  'korvex-finance://sso/other?code=1',
  'korvex-finance://SSO/result?code=1',
  'KORVEX-FINANCE://sso/result?code=1',
  'Korvex-Finance://sso/result?code=1#frag',
  'korvex-finance://sso/result/?code=1',
  'korvex-finance://sso/./result?code=1',
  'korvex-finance://sso/x/../result?code=1',
  'korvex-finance://sso/%2e/result?x',
  'korvex-finance://sso//result?x',
  'korvex-finance:sso/result?x',
  'korvex-finance:/sso/result?x',
  'korvex-finance:///sso/result?x',
  'korvex-finance://user:pw@sso/result?x',
  'korvex-finance://sso:8080/result?x',
  'korvex-finance://sso:99999/result?x',
  'korvex-finance://s so/result?x',
  'korvex-finance://sso/re sult?a b',
  'korvex-finance://sso/result?a b&c="d"#e f',
  '  korvex-finance://sso/result?x  ',
  'korvex-finance://sso/res\tult?x\n',
  'korvex-finance://business?view=profit&from=2024-01-01',
  'korvex-finance://handoff?foo=1&ticket=0123456789abcdef0123456789abcdef01234567',
  'korvex-finance://handoff?ticket=0123456789abcdef0123456789abcdef0123456&ticket=0123456789ABCDEF0123456789abcdef01234567',
  'korvex-finance://x?ticket=%30123456789abcdef0123456789abcdef01234567',
  'korvex-finance://x?ticket+=1&ticket=+a',
  'https://example.com/launch?ticket=0123456789abcdef0123456789abcdef01234567',
  'HTTPS://EXAMPLE.COM:443/a/./b/../c?q=1#f',
  'http://example.com:80/',
  'http://example.com:8080',
  'http://user@example.com/',
  'http://user:pass@example.com/',
  'http://a@b@c/',
  'http://:@host/',
  'http://[::1]:8080/',
  'http://[0:0:0:0:0:0:0:1]/',
  'http://[1:0:0:2:0:0:0:3]/',
  'http://[::ffff:192.168.0.1]/',
  'http://[1::]/',
  'http://[::1/',
  'http://[:::1]/',
  'http://192.168.0.1/',
  'http://0x7f.1/',
  'http://0177.0.0.1/',
  'http://4294967295/',
  'http://4294967296/',
  'http://1.2.3.4.5/',
  'http://1.2.3.09/',
  'http://example.0x/',
  'http://foo.09/',
  'http://EXAMPLE.com./',
  'http://a%41.com/',
  'http://%zz/',
  'http://a b/',
  'http://exa<mple.com/',
  'http://例子.测试/',
  'http://ÄB.com/',
  'http://xn--a.com/',
  'http://xn--fsqu00a.com/',
  'http:///x',
  'http:/x',
  'http:x',
  'http:',
  'http://',
  'http://\\\\host\\path',
  'http://host/a\\b',
  'http://host/^`{}|',
  'http://host/?q=\'"<>`',
  'http://host/#a b"<>`',
  'ws://host:80/',
  'wss://host:443/',
  'ftp://host:21/',
  'file:///C|/x',
  'file:///c:/a/../..',
  'file://localhost/etc',
  'file://host/share',
  'file:/a/b',
  'file:C:\\x',
  'mailto:someone@example.com',
  'tel:+86-10-1234',
  'sc:opaque path  ?x',
  'sc:a  #',
  'sc:\\\\x',
  'sc://a b/',
  'sc://%41/',
  'sc://ä/',
  'sc://[::1]/',
  'sc://host:/',
  'sc://@host/',
  'sc:/.//p',
  'sc:/..//p',
  'sc://h/a/b/../../..',
  'sc://h/%2E%2E/x',
  'sc://h?',
  'sc://h#',
  'sc://h/😀?😀#😀',
  'a+b-c.d://x',
  '1abc://x',
  '://x',
  '',
  '--handoff=0123456789abcdef0123456789abcdef01234567',
  '0123456789abcdef0123456789abcdef01234567',
  '/usr/bin/korvex-finance',
  'C:\\Program Files\\Korvex\\korvex-finance.exe',
  'x?ticket=0123456789abcdef0123456789abcdef01234567',
];

// Deterministic generator (mulberry32).
let seed = 0x4b6f7278;
function rnd() {
  seed |= 0;
  seed = (seed + 0x6d2b79f5) | 0;
  let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
  t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const pick = (a) => a[Math.floor(rnd() * a.length)];

const schemes = ['korvex-finance', 'KORVEX-finance', 'http', 'https', 'HTTP', 'ws', 'ftp', 'file', 'sc', 'x-y.z', 'mailto', ''];
const seps = ['://', ':', ':/', ':///', '://\\', ':\\\\'];
const userinfos = ['', '', '', 'u@', 'u:p@', ':p@', 'a b:c@', '%40@'];
const hosts = ['sso', 'SSO', 'host', 'Example.COM', 'a.b.c', '127.0.0.1', '0x10.1', '[::1]', '[2001:db8::1]', 'xn--nxasmq6b', '', 'h%20x', 'ä', '例子', 'a..b', '1.2.3', '999.1.1.1', 'h_x', 'h~x'];
const ports = ['', '', '', ':80', ':443', ':0', ':65535', ':65536', ':8080', ':', ':x'];
const paths = ['', '/', '/result', '/result/', '/a/../result', '/./result', '/a/%2e%2E/b', '/a b', '/ü', '/a?b', '//x', '/a\\b', '/%zz', '/{x}', '/^|', '/a/..', '/C|/x'];
const queries = ['', '?', '?code=a%20b&state=x', '?a b', '?x=1&ticket=0123456789abcdef0123456789abcdef01234567', '?ticket=0123456789ABCDEF0123456789abcdef0123456', '?ticket=0123456789abcdef0123456789abcdef01234567x', '?q=\'"<>', '?ü=ö', '?a+b=c+d', '?%ff=%e4%b8%ad', '?==&&=', '?t=%zz'];
const frags = ['', '', '#', '#x', '#a b', '#ü', '#`'];
const noise = ['', '', '', '', ' ', '\t', '\n', '\u0001'];

const generated = new Set();
while (generated.size < 400) {
  const s =
    pick(noise) +
    pick(schemes) +
    pick(seps) +
    pick(userinfos) +
    pick(hosts) +
    pick(ports) +
    pick(paths) +
    pick(queries) +
    pick(frags) +
    pick(noise);
  generated.add(s);
}

// Where Node 20's URL implementation (ada 2.9) departs from the URL
// Standard, the standard's result is recorded instead: ".." directly above an
// empty path of a URL with a host leaves the path "/" (the path state appends
// an empty segment), while ada drops the path.
const standard = {
  'sc://h/..': 'sc://h/',
  'sc://h/a/b/../../..': 'sc://h/',
};

const cases = [...new Set([...hand, ...Object.keys(standard), ...generated])].map((input) => {
  let href = null;
  let params = null;
  try {
    const u = new URL(input);
    href = u.href;
    params = [...u.searchParams];
  } catch {}
  if (input in standard) return { input, href: standard[input], params, node: href };
  return { input, href, params };
});

process.stdout.write(
  JSON.stringify({ generator: 'gen_url_cases.mjs', node: process.version, cases }, null, 1) + '\n',
);
