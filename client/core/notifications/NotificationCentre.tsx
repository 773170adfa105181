import { Button, Modal, ModalBody, ModalContent, Spinner } from "@heroui/react";
import { useEffect, useMemo, useState } from "react";
import { Icon } from "../ui/icons";
import { isAlert, putFirst, readStreamMessage, type Notification } from "./model";
import { CategoryChip, NotificationRow, SeverityDot } from "./NotificationRow";
import {
  clearNotifications,
  deleteNotification,
  listNotifications,
  markAllRead,
  markRead,
  openNotificationStream,
} from "./notificationsApi";

type Filter = "all" | "unread" | "alerts";

function longTime(text: string): string {
  const at = Date.parse(text);
  if (Number.isNaN(at)) return "";
  return new Date(at).toLocaleString("zh-CN", { dateStyle: "long", timeStyle: "medium", hour12: false });
}

/** The notification centre: the last 100 notifications, filters, details and bulk actions. */
export function NotificationCentre({
  isOpen,
  selectId,
  onClose,
  onUnreadChange,
  onGoTo,
}: {
  isOpen: boolean;
  selectId: string | undefined;
  onClose: () => void;
  onUnreadChange: (count: number) => void;
  onGoTo: (target: string) => void;
}) {
  const [list, setList] = useState<Notification[]>([]);
  const [unread, setUnread] = useState(0);
  const [loading, setLoading] = useState(false);
  const [filter, setFilter] = useState<Filter>("all");
  const [selected, setSelected] = useState<string | undefined>();

  useEffect(() => {
    if (!isOpen) return;
    let alive = true;
    setLoading(true);
    setSelected(selectId);
    setFilter("all");
    listNotifications({ limit: 100 })
      .then((reply) => {
        if (!alive) return;
        setList(reply.data);
        setUnread(reply.unread);
      })
      .catch(() => undefined)
      .finally(() => {
        if (alive) setLoading(false);
      });
    const stop = openNotificationStream((data) => {
      const msg = readStreamMessage(data);
      if (!alive || !msg) return;
      if (msg.kind === "unread") setUnread(msg.count);
      else setList((l) => putFirst(l, msg.payload, Number.MAX_SAFE_INTEGER));
    });
    return () => {
      alive = false;
      stop();
    };
  }, [isOpen, selectId]);

  const updateUnread = (count: number) => {
    const next = Math.max(0, count);
    setUnread(next);
    onUnreadChange(next);
  };

  const select = async (n: Notification) => {
    setSelected(n.id);
    if (n.isRead) return;
    try {
      await markRead(n.id);
      setList((l) => l.map((x) => (x.id === n.id ? { ...x, isRead: true } : x)));
      updateUnread(unread - 1);
    } catch {
      // the list stays as it was
    }
  };

  const remove = async (n: Notification) => {
    try {
      await deleteNotification(n.id);
      setList((l) => l.filter((x) => x.id !== n.id));
      if (selected === n.id) setSelected(undefined);
      if (!n.isRead) updateUnread(unread - 1);
    } catch {
      // the list stays as it was
    }
  };

  const readAll = async () => {
    try {
      await markAllRead();
      setList((l) => l.map((x) => ({ ...x, isRead: true })));
      updateUnread(0);
    } catch {
      // the list stays as it was
    }
  };

  const clearAll = async () => {
    try {
      await clearNotifications();
      setList([]);
      setSelected(undefined);
      updateUnread(0);
    } catch {
      // the list stays as it was
    }
  };

  const counts = useMemo(
    () => ({ all: list.length, unread: list.filter((n) => !n.isRead).length, alerts: list.filter(isAlert).length }),
    [list],
  );
  const shown = list.filter((n) => (filter === "unread" ? !n.isRead : filter === "alerts" ? isAlert(n) : true));
  const detail = list.find((n) => n.id === selected);
  const target = detail ? (detail.data?.link ?? detail.data?.url) : undefined;
  const facts = detail ? Object.entries(detail.data ?? {}).filter(([k]) => k !== "link" && k !== "url") : [];

  return (
    <Modal isOpen={isOpen} onClose={onClose} size="5xl" scrollBehavior="inside" hideCloseButton>
      <ModalContent aria-label="消息中心">
        <ModalBody className="p-0">
          <div className="flex h-[70vh] min-h-[420px] flex-col">
            <div className="flex items-center justify-between gap-3 border-b border-divider px-5 py-3">
              <div>
                <h2 className="text-lg font-semibold">消息中心</h2>
                <p className="text-xs text-default-500">{unread > 0 ? `${unread} 未读` : "已全部读完"}</p>
              </div>
              <div className="flex items-center gap-2">
                <Button size="sm" variant="flat" isDisabled={unread === 0} onPress={() => void readAll()}>
                  全部已读
                </Button>
                <Button
                  size="sm"
                  variant="flat"
                  color="danger"
                  isDisabled={list.length === 0}
                  onPress={() => void clearAll()}
                >
                  清空
                </Button>
                <Button size="sm" variant="light" isIconOnly aria-label="关闭" onPress={onClose}>
                  <Icon name="close" size={16} />
                </Button>
              </div>
            </div>
            <div className="flex gap-2 px-5 py-2">
              {(
                [
                  ["all", "全部"],
                  ["unread", "未读"],
                  ["alerts", "预警"],
                ] as const
              ).map(([key, label]) => (
                <button
                  key={key}
                  type="button"
                  aria-pressed={filter === key}
                  onClick={() => setFilter(key)}
                  className={`rounded-full px-3 py-1 text-xs ${
                    filter === key ? "bg-product-action text-primary-foreground" : "bg-default-100 text-default-600"
                  }`}
                >
                  {label} {counts[key]}
                </button>
              ))}
            </div>
            <div className="flex min-h-0 flex-1 border-t border-divider">
              <div className="w-[360px] shrink-0 overflow-y-auto border-r border-divider p-2">
                {loading ? (
                  <div className="flex items-center gap-2 p-4 text-sm text-default-500">
                    <Spinner size="sm" />
                    加载中…
                  </div>
                ) : shown.length === 0 ? (
                  <p className="p-6 text-center text-sm text-default-500">暂无消息</p>
                ) : (
                  shown.map((n) => (
                    <NotificationRow
                      key={n.id}
                      n={n}
                      selected={n.id === selected}
                      onSelect={() => void select(n)}
                      trailing={
                        <button
                          type="button"
                          aria-label="删除"
                          className="self-start rounded p-1 text-default-400 opacity-0 hover:text-danger group-hover:opacity-100"
                          onClick={(e) => {
                            e.stopPropagation();
                            void remove(n);
                          }}
                        >
                          <Icon name="trash" size={14} />
                        </button>
                      }
                    />
                  ))
                )}
              </div>
              <div className="min-w-0 flex-1 overflow-y-auto p-5">
                {detail ? (
                  <article className="flex flex-col gap-3" data-testid="notification-detail">
                    <div className="flex items-center gap-2 text-xs text-default-500">
                      <SeverityDot n={detail} always />
                      <CategoryChip n={detail} />
                      <span>{longTime(detail.createdAt)}</span>
                    </div>
                    <h3 className="text-lg font-semibold">{detail.title}</h3>
                    <p className="whitespace-pre-wrap text-sm text-default-700">{detail.body}</p>
                    {facts.length ? (
                      <table className="text-sm">
                        <tbody>
                          {facts.map(([k, v]) => (
                            <tr key={k}>
                              <td className="py-1 pr-4 text-default-500">{k}</td>
                              <td className="py-1">{typeof v === "string" ? v : JSON.stringify(v)}</td>
                            </tr>
                          ))}
                        </tbody>
                      </table>
                    ) : null}
                    <div className="mt-2 flex gap-2">
                      {typeof target === "string" && target ? (
                        <Button size="sm" color="primary" onPress={() => onGoTo(target)}>
                          前往处理
                        </Button>
                      ) : null}
                      <Button size="sm" variant="flat" color="danger" onPress={() => void remove(detail)}>
                        删除
                      </Button>
                      <Button size="sm" variant="flat" onPress={() => setSelected(undefined)}>
                        关闭
                      </Button>
                    </div>
                  </article>
                ) : null}
              </div>
            </div>
          </div>
        </ModalBody>
      </ModalContent>
    </Modal>
  );
}
