/** The notification calls of the shell; all fail quietly at their callers. */
import { buildApiUrl } from "../api/financeApi";
import { getAccessToken } from "../auth/session";
import { accountCall } from "../profile/accountApi";
import type { Notification } from "./model";

export interface NotificationList {
  data: Notification[];
  total: number;
  unread: number;
}

function normalise(n: Notification): Notification {
  return { ...n, id: String(n.id) };
}

export async function listNotifications(
  options: { category?: string; unread?: boolean; limit?: number } = {},
): Promise<NotificationList> {
  const reply = await accountCall<Partial<NotificationList>>("notifications", {
    query: { category: options.category, unread: options.unread ? "true" : undefined, limit: options.limit ?? 20 },
  });
  const data = Array.isArray(reply?.data) ? reply.data.map(normalise) : [];
  return { data, total: Number(reply?.total ?? data.length), unread: Number(reply?.unread ?? 0) };
}

export async function unreadCount(): Promise<number> {
  const reply = await accountCall<number | { count?: number }>("notifications/unread-count");
  if (typeof reply === "number") return reply;
  return Number(reply?.count ?? 0);
}

export const markRead = (id: string) =>
  accountCall(`notifications/${encodeURIComponent(id)}/read`, { method: "PATCH" });
export const markAllRead = () => accountCall("notifications/read-all", { method: "POST" });
export const deleteNotification = (id: string) =>
  accountCall(`notifications/${encodeURIComponent(id)}`, { method: "DELETE" });
export const clearNotifications = () => accountCall("notifications/clear", { method: "DELETE" });

/** Opens the event stream with the access token of now; the caller closes it. A lost stream is not reopened. */
export function openNotificationStream(onMessage: (data: string) => void): () => void {
  if (typeof EventSource === "undefined") return () => undefined;
  const source = new EventSource(buildApiUrl("notifications/stream", { access_token: getAccessToken() }), {
    withCredentials: true,
  });
  source.onmessage = (e: MessageEvent<string>) => onMessage(e.data);
  source.onerror = () => {
    if (source.readyState !== EventSource.OPEN) source.close();
  };
  return () => source.close();
}
