/**
 * The sign-in page's memory on this machine: the last companies with their
 * last user names (persistent store), and passwords enciphered with AES-256-GCM
 * under a key that lives only in the per-window store, so a saved password can
 * be read back only while this window lives.
 */

export const LOGIN_HISTORY_KEY = "korvex_login_history";
export const ENC_KEY_KEY = "korvex_enc_key";
export const MAX_HISTORY = 10;

export interface LoginRecord {
  company: string;
  username: string;
}

export interface LoginHistory {
  records: LoginRecord[];
  /** company + "::" + user name → base64 of the 12-byte nonce and the ciphertext with its tag. */
  savedPasswords: Record<string, string>;
}

export interface HistoryStores {
  persistent: Storage;
  perWindow: Storage;
}

function defaultStores(): HistoryStores {
  return { persistent: window.localStorage, perWindow: window.sessionStorage };
}

const emptyHistory = (): LoginHistory => ({ records: [], savedPasswords: {} });

export const passwordKey = (company: string, username: string) => `${company}::${username}`;

export function readLoginHistory(stores: HistoryStores = defaultStores()): LoginHistory {
  try {
    const raw = stores.persistent.getItem(LOGIN_HISTORY_KEY);
    if (!raw) return emptyHistory();
    const parsed = JSON.parse(raw) as Partial<LoginHistory> | null;
    const records = Array.isArray(parsed?.records)
      ? parsed.records.filter(
          (r): r is LoginRecord => !!r && typeof r.company === "string" && typeof r.username === "string",
        )
      : [];
    const saved: Record<string, string> = {};
    if (parsed?.savedPasswords && typeof parsed.savedPasswords === "object") {
      for (const [k, v] of Object.entries(parsed.savedPasswords)) if (typeof v === "string") saved[k] = v;
    }
    return { records, savedPasswords: saved };
  } catch {
    return emptyHistory();
  }
}

function writeLoginHistory(history: LoginHistory, stores: HistoryStores): void {
  try {
    stores.persistent.setItem(LOGIN_HISTORY_KEY, JSON.stringify(history));
  } catch {
    // a full or blocked store keeps the old history
  }
}

/** Puts company and user name first, dropping the company's older entry; keeps ten. */
export function rememberLogin(company: string, username: string, stores: HistoryStores = defaultStores()): void {
  const history = readLoginHistory(stores);
  history.records = [{ company, username }, ...history.records.filter((r) => r.company !== company)].slice(
    0,
    MAX_HISTORY,
  );
  writeLoginHistory(history, stores);
}

/** Removes a company from the history together with all of its saved passwords. */
export function forgetCompany(company: string, stores: HistoryStores = defaultStores()): void {
  const history = readLoginHistory(stores);
  history.records = history.records.filter((r) => r.company !== company);
  const prefix = `${company}::`;
  for (const key of Object.keys(history.savedPasswords)) {
    if (key.startsWith(prefix)) delete history.savedPasswords[key];
  }
  writeLoginHistory(history, stores);
}

export function lastUsernameFor(company: string, stores: HistoryStores = defaultStores()): string {
  return readLoginHistory(stores).records.find((r) => r.company === company)?.username ?? "";
}

export function hasSavedPassword(company: string, username: string, stores: HistoryStores = defaultStores()): boolean {
  return passwordKey(company, username) in readLoginHistory(stores).savedPasswords;
}

export function deleteSavedPassword(company: string, username: string, stores: HistoryStores = defaultStores()): void {
  const history = readLoginHistory(stores);
  delete history.savedPasswords[passwordKey(company, username)];
  writeLoginHistory(history, stores);
}

/** Removes the history and the window's key. */
export function clearLoginHistory(stores: HistoryStores = defaultStores()): void {
  try {
    stores.persistent.removeItem(LOGIN_HISTORY_KEY);
    stores.perWindow.removeItem(ENC_KEY_KEY);
  } catch {
    // nothing stored
  }
}

function toBase64(bytes: Uint8Array): string {
  let s = "";
  for (const b of bytes) s += String.fromCharCode(b);
  return btoa(s);
}

function fromBase64(text: string): Uint8Array<ArrayBuffer> {
  const s = atob(text);
  const out = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
  return out;
}

async function importKey(raw: Uint8Array<ArrayBuffer>): Promise<CryptoKey> {
  if (raw.length !== 32) throw new Error("not a 256-bit key");
  return crypto.subtle.importKey("raw", raw, { name: "AES-GCM" }, false, ["encrypt", "decrypt"]);
}

async function windowKey(stores: HistoryStores, create: boolean): Promise<CryptoKey | undefined> {
  const stored = stores.perWindow.getItem(ENC_KEY_KEY);
  if (stored) {
    try {
      return await importKey(fromBase64(stored));
    } catch {
      if (!create) return undefined;
    }
  }
  if (!create) return undefined;
  const raw = crypto.getRandomValues(new Uint8Array(32));
  stores.perWindow.setItem(ENC_KEY_KEY, toBase64(raw));
  return importKey(raw);
}

/** Enciphers and keeps the password of company and user; false when nothing was saved. */
export async function savePassword(
  company: string,
  username: string,
  password: string,
  stores: HistoryStores = defaultStores(),
): Promise<boolean> {
  const c = company.trim();
  const u = username.trim();
  if (c === "" || u === "" || password === "") return false;
  const key = await windowKey(stores, true);
  if (!key) return false;
  const nonce = crypto.getRandomValues(new Uint8Array(12));
  const sealed = new Uint8Array(
    await crypto.subtle.encrypt({ name: "AES-GCM", iv: nonce }, key, new TextEncoder().encode(password)),
  );
  const packed = new Uint8Array(nonce.length + sealed.length);
  packed.set(nonce);
  packed.set(sealed, nonce.length);
  const history = readLoginHistory(stores);
  history.savedPasswords[passwordKey(c, u)] = toBase64(packed);
  writeLoginHistory(history, stores);
  return true;
}

/** The saved password, or undefined without a key, without an entry, or when it cannot be deciphered. */
export async function loadSavedPassword(
  company: string,
  username: string,
  stores: HistoryStores = defaultStores(),
): Promise<string | undefined> {
  const entry = readLoginHistory(stores).savedPasswords[passwordKey(company, username)];
  if (!entry) return undefined;
  try {
    const key = await windowKey(stores, false);
    if (!key) return undefined;
    const packed = fromBase64(entry);
    const plain = await crypto.subtle.decrypt({ name: "AES-GCM", iv: packed.slice(0, 12) }, key, packed.slice(12));
    return new TextDecoder().decode(plain);
  } catch {
    return undefined;
  }
}
