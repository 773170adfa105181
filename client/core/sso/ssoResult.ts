/**
 * The single sign-on result: reading the result query, the texts of its
 * reason codes, and the exchange of its one-time ticket (at most once per run
 * of the client; a second visit with the same ticket reuses the outcome).
 */
import { getApiBase, joinApiPath } from "../api/apiBase";
import { productId } from "../auth/productScope";
import { saveSession, waitForHostWrites } from "../auth/session";
import { tokensFromSignIn, type SessionTokens, type SignInResult } from "../login/signInResult";

export const REASON_TEXTS: Record<string, string> = {
  not_found: "该邮箱未加入企业花名册,请联系管理员添加员工后再登录",
  not_provisioned: "您的账号未在 korvex 开通,请联系管理员开启 JIT 自动开通或先手动添加员工",
  left: "员工已离职,无权登录",
  enterprise_disabled: "企业账号已停用,请联系商务恢复",
  no_company: "未找到该公司或企业未启用 SSO,请在登录页核对公司名称后重试",
  no_email: "飞书/钉钉/企微 未返回邮箱,无法定位员工",
  no_binding:
    "该账号尚未绑定 SSO:请先用密码登录;若你的邮箱与企业花名册一致,下次 SSO 登录将自动完成绑定,否则请联系管理员核对邮箱",
  provider_error: "第三方平台错误,请稍后重试或联系管理员",
  linked: "飞书绑定成功",
  link_failed: "飞书绑定失败(该飞书账号可能已绑定其他用户)",
  unknown: "SSO 登录失败",
};

export function reasonText(reason: string | null | undefined): string {
  return (
    (reason && Object.prototype.hasOwnProperty.call(REASON_TEXTS, reason) && REASON_TEXTS[reason]) ||
    REASON_TEXTS.unknown
  );
}

export interface SsoResultQuery {
  ok: boolean;
  reason: string;
  ticket: string;
  email: string;
  returnTo: string;
}

export function readSsoQuery(search: string): SsoResultQuery {
  const q = new URLSearchParams(search);
  return {
    ok: q.get("ok") === "1",
    reason: q.get("reason") ?? "",
    ticket: q.get("ticket") ?? "",
    email: q.get("email") ?? "",
    returnTo: q.get("returnTo") || "/",
  };
}

export type SsoView =
  | { kind: "linked"; text: string; returnTo: string }
  | { kind: "error"; text: string; email: string }
  | { kind: "exchange"; ticket: string; email: string; returnTo: string };

/** What the result page shows for a query. */
export function ssoView(query: SsoResultQuery): SsoView {
  if (query.ok && !query.ticket && query.reason === "linked") {
    return { kind: "linked", text: REASON_TEXTS.linked, returnTo: query.returnTo };
  }
  if (!query.ok || !query.ticket) return { kind: "error", text: reasonText(query.reason), email: query.email };
  return { kind: "exchange", ticket: query.ticket, email: query.email, returnTo: query.returnTo };
}

export interface ExchangeOutcome {
  tokens: SessionTokens;
  enterpriseId?: string;
}

const exchanges = new Map<string, Promise<ExchangeOutcome>>();

async function exchange(ticket: string): Promise<ExchangeOutcome> {
  const res = await fetch(joinApiPath(getApiBase(), "auth/sso/exchange"), {
    method: "POST",
    credentials: "include",
    headers: { Accept: "application/json", "Content-Type": "application/json" },
    body: JSON.stringify({ ticket, productId: productId() }),
  });
  if (!res.ok) {
    let message = "";
    try {
      const body = (await res.json()) as { message?: unknown };
      if (typeof body?.message === "string") message = body.message;
    } catch {
      // no JSON body
    }
    throw new Error(message || `HTTP ${res.status}`);
  }
  const reply = (await res.json()) as SignInResult;
  return { tokens: tokensFromSignIn(reply), enterpriseId: reply.enterprise_id || undefined };
}

/** Exchanges a ticket once per run; later calls with the same ticket share the first outcome. */
export function exchangeSsoTicket(ticket: string): Promise<ExchangeOutcome> {
  let run = exchanges.get(ticket);
  if (!run) {
    run = exchange(ticket);
    exchanges.set(ticket, run);
  }
  return run;
}

const completions = new Map<string, Promise<ExchangeOutcome>>();

/**
 * Exchanges the ticket and stores the session (published to the host), once
 * per ticket: the page may mount again when the new user rebuilds the client.
 */
export function completeSsoSignIn(ticket: string, email: string): Promise<ExchangeOutcome> {
  let run = completions.get(ticket);
  if (!run) {
    run = exchangeSsoTicket(ticket).then(async (outcome) => {
      await saveSession(outcome.tokens, email || undefined);
      await waitForHostWrites();
      return outcome;
    });
    completions.set(ticket, run);
  }
  return run;
}
