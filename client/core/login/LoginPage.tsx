import { Autocomplete, AutocompleteItem, Button, Input } from "@heroui/react";
import { useCallback, useEffect, useRef, useState, type FormEvent, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router-dom";
import { saveSession, waitForHostWrites } from "../auth/session";
import { ProductLogo } from "../ui/ProductLogo";
import {
  LOGIN_HISTORY_KEY,
  clearLoginHistory,
  deleteSavedPassword,
  forgetCompany,
  hasSavedPassword,
  lastUsernameFor,
  loadSavedPassword,
  readLoginHistory,
  rememberLogin,
  savePassword,
} from "./loginHistory";
import { fetchSsoEnforcement, passwordLogin, ssoAuthorizeUrl, type SsoProvider } from "./passwordLogin";
import { SSO_PROVIDERS } from "./providers";
import { useLoginPageStyle } from "./useLoginPageStyle";

const ENFORCE_QUERY_DELAY_MS = 600;

function EyeIcon({ open }: { open: boolean }) {
  return (
    <svg
      width="18"
      height="18"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.8"
      aria-hidden="true"
    >
      <path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z" />
      <circle cx="12" cy="12" r="3" />
      {open ? null : <path d="M4 4l16 16" />}
    </svg>
  );
}

export function LoginPage() {
  const { t } = useTranslation("auth");
  const { t: tc } = useTranslation("common");
  const navigate = useNavigate();
  useLoginPageStyle();

  const [company, setCompany] = useState("");
  const [username, setUsername] = useState("");
  const [password, setPassword] = useState("");
  const [showPassword, setShowPassword] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [ssoEnforced, setSsoEnforced] = useState(false);
  const [pendingProvider, setPendingProvider] = useState<SsoProvider | null>(null);
  const [companies, setCompanies] = useState<string[]>(() => readLoginHistory().records.map((r) => r.company));
  const [savedHint, setSavedHint] = useState(false);
  const usernameRef = useRef<HTMLInputElement>(null);
  const passwordRef = useRef<HTMLInputElement>(null);
  // Each fill attempt gets a number; a late decryption for an older choice is dropped.
  const fillRun = useRef(0);

  const tryFillPassword = useCallback((c: string, u: string) => {
    const run = ++fillRun.current;
    if (c === "" || u === "") return;
    void loadSavedPassword(c, u).then((saved) => {
      if (run !== fillRun.current || saved === undefined) return;
      setPassword(saved);
      setSavedHint(true);
    });
  }, []);

  const chooseCompany = useCallback(
    (c: string) => {
      const u = c === "" ? "" : lastUsernameFor(c);
      setCompany(c);
      setUsername(u);
      setPassword("");
      setSavedHint(false);
      tryFillPassword(c, u);
    },
    [tryFillPassword],
  );

  // Start from the most recent company; follow history changes made by other windows.
  useEffect(() => {
    const latest = readLoginHistory().records[0];
    if (latest && latest.username !== "") chooseCompany(latest.company);
    const onStorage = (e: StorageEvent) => {
      if (e.key === null || e.key === LOGIN_HISTORY_KEY) {
        setCompanies(readLoginHistory().records.map((r) => r.company));
      }
    };
    window.addEventListener("storage", onStorage);
    return () => window.removeEventListener("storage", onStorage);
  }, [chooseCompany]);

  // Ask whether the company forces single sign-on, 600 ms after the last change.
  useEffect(() => {
    const name = company.trim();
    if (name === "") {
      setSsoEnforced(false);
      return;
    }
    const controller = new AbortController();
    const timer = window.setTimeout(() => {
      void fetchSsoEnforcement(name, controller.signal).then((enforced) => {
        if (!controller.signal.aborted) setSsoEnforced(enforced);
      });
    }, ENFORCE_QUERY_DELAY_MS);
    return () => {
      window.clearTimeout(timer);
      controller.abort();
    };
  }, [company]);

  const canSubmit = !busy && company !== "" && username !== "" && password !== "";

  async function submit(e?: FormEvent) {
    e?.preventDefault();
    if (busy) return;
    const c = company.trim();
    const u = username.trim();
    if (c === "" || u === "" || password.trim() === "") {
      setError(t("login.fillAll"));
      return;
    }
    setBusy(true);
    setError("");
    try {
      const tokens = await passwordLogin(c, u, password);
      await saveSession(tokens, `${c} · ${u}`);
      await waitForHostWrites();
      try {
        window.localStorage.setItem("company_name", c);
      } catch {
        // the persistent store may be unavailable
      }
      rememberLogin(c, u);
      setCompanies(readLoginHistory().records.map((r) => r.company));
      navigate("/");
      if (!hasSavedPassword(c, u) && window.confirm(t("login.savePasswordPrompt", "是否保存密码到本设备？"))) {
        await savePassword(c, u, password);
      }
    } catch (err) {
      const message = err instanceof Error ? err.message : "";
      setError(message || t("login.loginFailed", "登录失败,请重试"));
    } finally {
      setBusy(false);
    }
  }

  function startSso(provider: SsoProvider) {
    if (pendingProvider) return;
    const c = company.trim();
    if (c === "") {
      setError(t("login.ssoNeedCompany", "请先输入公司名称,再使用第三方账号登录"));
      return;
    }
    setPendingProvider(provider);
    window.location.assign(ssoAuthorizeUrl(provider, c, window.location.origin));
  }

  function clearHistory() {
    clearLoginHistory();
    fillRun.current++;
    setCompanies([]);
    setCompany("");
    setUsername("");
    setPassword("");
    setSavedHint(false);
    setError("");
  }

  function removeCompany(c: string) {
    forgetCompany(c);
    setCompanies(readLoginHistory().records.map((r) => r.company));
    if (c === company) chooseCompany("");
  }

  function clearSavedPassword() {
    deleteSavedPassword(company.trim(), username.trim());
    fillRun.current++;
    setPassword("");
    setSavedHint(false);
    passwordRef.current?.focus();
  }

  const moveOnEnter = (next: () => void) => (e: KeyboardEvent) => {
    if (e.key === "Enter") {
      e.preventDefault();
      next();
    }
  };

  const passwordLabel = showPassword ? "隐藏密码" : "显示密码";

  return (
    <div className="korvex-login-page dark fixed inset-0 flex overflow-auto text-foreground">
      <main className="m-auto flex w-full max-w-[420px] flex-col items-center px-6 py-10">
        <div className="korvex-login-brand mb-4 flex h-14 w-14 items-center justify-center rounded-2xl shadow-lg">
          <ProductLogo size={32} />
        </div>
        <h1 className="text-2xl font-semibold tracking-wide">Korvex Finance</h1>
        <p className="mt-2 text-sm text-default-500">{t("login.appSubtitle")}</p>

        <form
          className="korvex-login-card mt-8 w-full rounded-2xl border border-divider bg-content1/80 p-6 shadow-2xl backdrop-blur"
          onSubmit={(e) => void submit(e)}
          noValidate
        >
          <div className="flex flex-col gap-5">
            {companies.length === 0 ? (
              <Input
                label={t("login.company")}
                labelPlacement="outside"
                placeholder={t("login.companyPlaceholder")}
                name="company"
                autoComplete="organization"
                variant="bordered"
                value={company}
                onValueChange={chooseCompany}
                onKeyDown={moveOnEnter(() => usernameRef.current?.focus())}
              />
            ) : (
              <Autocomplete
                label={t("login.company")}
                labelPlacement="outside"
                placeholder={t("login.companyPlaceholder")}
                name="company"
                variant="bordered"
                allowsCustomValue
                menuTrigger="focus"
                popoverProps={{ className: "dark text-foreground" }}
                defaultFilter={() => true}
                inputValue={company}
                onInputChange={(v) => {
                  if (v !== company) chooseCompany(v);
                }}
                onSelectionChange={(key) => {
                  if (key !== null) chooseCompany(String(key));
                }}
                onKeyDown={moveOnEnter(() => usernameRef.current?.focus())}
              >
                {companies.map((c) => (
                  <AutocompleteItem
                    key={c}
                    textValue={c}
                    endContent={
                      <span
                        role="button"
                        tabIndex={-1}
                        aria-label={`× ${c}`}
                        className="px-1 text-default-400 hover:text-danger"
                        onPointerDown={(e) => {
                          e.preventDefault();
                          e.stopPropagation();
                        }}
                        onPointerUp={(e) => {
                          e.preventDefault();
                          e.stopPropagation();
                          removeCompany(c);
                        }}
                      >
                        ×
                      </span>
                    }
                  >
                    {c}
                  </AutocompleteItem>
                ))}
              </Autocomplete>
            )}
            {ssoEnforced ? (
              <p className="rounded-lg bg-warning-50 px-3 py-2 text-sm text-warning-700" role="note">
                {t("login.ssoEnforced", "该企业已启用强制 SSO 登录,请使用下方第三方账号登录")}
              </p>
            ) : (
              <>
                <Input
                  ref={usernameRef}
                  label={t("login.username")}
                  labelPlacement="outside"
                  placeholder={t("login.usernamePlaceholder")}
                  name="username"
                  autoComplete="username"
                  variant="bordered"
                  value={username}
                  onValueChange={(v) => {
                    fillRun.current++;
                    setUsername(v);
                    setPassword("");
                    setSavedHint(false);
                  }}
                  onBlur={() => {
                    if (password === "") tryFillPassword(company.trim(), username.trim());
                  }}
                  onKeyDown={moveOnEnter(() => passwordRef.current?.focus())}
                />
                <Input
                  ref={passwordRef}
                  label={t("login.password")}
                  labelPlacement="outside"
                  placeholder={t("login.passwordPlaceholder")}
                  name="password"
                  autoComplete="current-password"
                  type={showPassword ? "text" : "password"}
                  variant="bordered"
                  value={password}
                  onValueChange={(v) => {
                    if (v !== password) setSavedHint(false);
                    setPassword(v);
                  }}
                  onKeyDown={moveOnEnter(() => void submit())}
                  endContent={
                    <button
                      type="button"
                      className="text-default-400 hover:text-default-600 focus:outline-none"
                      aria-label={passwordLabel}
                      title={passwordLabel}
                      onClick={() => setShowPassword((s) => !s)}
                    >
                      <EyeIcon open={!showPassword} />
                    </button>
                  }
                />
                {savedHint ? (
                  <button
                    type="button"
                    className="-mt-3 self-start text-xs text-default-500 hover:text-danger"
                    onClick={clearSavedPassword}
                  >
                    {t("login.savedPasswordHint", "已保存密码 · 点击清除")}
                  </button>
                ) : null}
                <p className="min-h-5 text-sm text-danger" role="alert" data-testid="login-error">
                  {error}
                </p>
                <Button
                  type="submit"
                  className="korvex-login-submit h-11 w-full text-base font-medium"
                  isDisabled={!canSubmit}
                  isLoading={busy}
                >
                  {busy ? t("login.signingIn", "登录中...") : t("login.signIn", "登录")}
                </Button>
              </>
            )}
            {ssoEnforced && error ? (
              <p className="text-sm text-danger" role="alert" data-testid="login-error">
                {error}
              </p>
            ) : null}
          </div>

          <div className="mt-6 flex items-center gap-3 text-xs text-default-500">
            <span className="h-px flex-1 bg-divider" />
            <span>{t("or", "或")}</span>
            <span className="h-px flex-1 bg-divider" />
          </div>
          <p className="mt-3 text-center text-xs text-default-500">{t("login.orUseSso", "使用第三方账号登录")}</p>
          <div className="mt-4 flex justify-center gap-6">
            {SSO_PROVIDERS.map((p) => {
              const pending = pendingProvider === p.id;
              const dimmed = pendingProvider !== null && !pending;
              const title = t(p.titleKey, p.titleDefault);
              return (
                <button
                  key={p.id}
                  type="button"
                  title={title}
                  aria-label={title}
                  disabled={pendingProvider !== null}
                  onClick={() => startSso(p.id)}
                  className={`h-11 w-11 rounded-full transition-opacity ${dimmed ? "opacity-40" : ""} ${pending ? "korvex-sso-pending" : ""}`}
                  style={{ boxShadow: `0 4px 14px ${p.accent}66` }}
                >
                  <img src={p.logo} alt={p.alt} width={44} height={44} className="h-11 w-11 rounded-full" />
                </button>
              );
            })}
          </div>
          <div className="mt-5 text-center">
            <button
              type="button"
              className="text-xs text-default-400 underline-offset-2 hover:underline"
              onClick={clearHistory}
            >
              {t("login.clearHistory", "清除本设备登录历史")}
            </button>
          </div>
        </form>

        <p className="mt-6 text-xs text-default-500">{t("login.dataProtected", "您的数据受 AES-256 加密保护")}</p>
        <footer className="mt-2 text-xs text-default-400">{tc("app.copyright")}</footer>
      </main>
    </div>
  );
}
