// Opens N notification streams, holds them, and reports the server's memory
// and threads while they are open.
import http from 'node:http';
import fs from 'node:fs';

const [origin, token, countText, pid] = process.argv.slice(2);
const count = Number(countText);
const status = () => {
  const text = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const get = (k) => Number(text.match(new RegExp(`${k}:\\s+(\\d+)`))[1]);
  return { rssKiB: get('VmRSS'), threads: get('Threads') };
};
const before = status();
const agent = new http.Agent({ keepAlive: true, maxSockets: Infinity });
let open = 0;
const requests = [];
await new Promise((resolve, reject) => {
  for (let i = 0; i < count; i++) {
    const req = http.get(`${origin}/api/v1/notifications/stream?access_token=${token}`, { agent }, (res) => {
      res.once('data', () => {
        if (++open === count) resolve();
      });
    });
    req.on('error', reject);
    requests.push(req);
  }
  setTimeout(() => reject(new Error(`only ${open} of ${count} streams opened`)), 30000);
});
const held = status();
await new Promise((r) => setTimeout(r, 5000));
const later = status();
console.log(`streams open: ${open}`);
console.log(`server RSS: ${(before.rssKiB / 1024).toFixed(1)} MiB before, ${(held.rssKiB / 1024).toFixed(1)} MiB with the streams, ${(later.rssKiB / 1024).toFixed(1)} MiB 5 s later`);
console.log(`server threads: ${before.threads} before, ${held.threads} with the streams`);
for (const r of requests) r.destroy();
process.exit(0);
