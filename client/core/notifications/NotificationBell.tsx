import { Button, Popover, PopoverContent, PopoverTrigger, Tab, Tabs } from "@heroui/react";
import { useCallback, useEffect, useRef, useState } from "react";
import { useTabs } from "../shell/TabsContext";
import { Icon } from "../ui/icons";
import { UNREAD_BADGE } from "../theme/fixedColors";
import { CARD_BORDER, SeenIds, badgeText, isAlert, putFirst, readStreamMessage, type Notification } from "./model";
import { NotificationCentre } from "./NotificationCentre";
import { NotificationRow } from "./NotificationRow";
import { listNotifications, markAllRead, markRead, openNotificationStream, unreadCount } from "./notificationsApi";

const POLL_MS = 30_000;
const CARD_MS = 4_500;

// Ids seen in this run of the client, across rebuilds of the shell.
const seen = new SeenIds(500);

/** The bell: unread count (polled and streamed), its panel, pop-up cards and the notification centre. */
export function NotificationBell() {
  const tabs = useTabs();
  const [unread, setUnread] = useState(0);
  const [list, setList] = useState<Notification[]>([]);
  const [panelOpen, setPanelOpen] = useState(false);
  const [panelTab, setPanelTab] = useState<"messages" | "alerts">("messages");
  const [card, setCard] = useState<Notification | undefined>();
  const [centre, setCentre] = useState<{ open: boolean; id?: string }>({ open: false });
  const cardTimer = useRef<number | undefined>(undefined);

  useEffect(() => {
    let alive = true;
    const poll = () =>
      void unreadCount().then(
        (c) => {
          if (alive) setUnread(c);
        },
        () => undefined,
      );
    poll();
    const timer = window.setInterval(poll, POLL_MS);
    const stop = openNotificationStream((data) => {
      const msg = readStreamMessage(data);
      if (!alive || !msg) return;
      if (msg.kind === "unread") {
        setUnread(msg.count);
        return;
      }
      setList((l) => putFirst(l, msg.payload));
      if (seen.firstSight(msg.payload.id)) {
        window.clearTimeout(cardTimer.current);
        setCard(msg.payload);
        cardTimer.current = window.setTimeout(() => setCard(undefined), CARD_MS);
      }
    });
    return () => {
      alive = false;
      window.clearInterval(timer);
      window.clearTimeout(cardTimer.current);
      stop();
    };
  }, []);

  const openPanel = (open: boolean) => {
    setPanelOpen(open);
    if (!open) return;
    void listNotifications({ limit: 20 }).then(
      (reply) => {
        setList(reply.data);
        setUnread(reply.unread);
      },
      () => undefined,
    );
  };

  const read = useCallback(async (n: Notification) => {
    if (n.isRead) return;
    try {
      await markRead(n.id);
      setList((l) => l.map((x) => (x.id === n.id ? { ...x, isRead: true } : x)));
      setUnread((c) => Math.max(0, c - 1));
    } catch {
      // the list stays as it was
    }
  }, []);

  const openCentre = (id?: string) => setCentre({ open: true, id });

  const openCard = () => {
    if (!card) return;
    void read(card);
    openCentre(card.id);
    window.clearTimeout(cardTimer.current);
    setCard(undefined);
  };

  const goTo = (target: string) => {
    setCentre({ open: false });
    if (target.startsWith("/")) tabs.openTab(target);
    else window.open(target, "_blank", "noopener");
  };

  const hasAlerts = list.some(isAlert);
  const shown = hasAlerts ? list.filter((n) => (panelTab === "alerts" ? isAlert(n) : !isAlert(n))) : list;
  const badge = badgeText(unread);

  return (
    <>
      <Popover placement="bottom-end" isOpen={panelOpen} onOpenChange={openPanel}>
        <PopoverTrigger>
          <button
            type="button"
            aria-label="消息"
            className="relative flex h-9 w-9 items-center justify-center rounded-full text-default-500 hover:bg-default-100 hover:text-foreground"
          >
            <Icon name="bell" size={20} />
            {badge ? (
              <span
                data-testid="unread-badge"
                className="absolute -right-0.5 -top-0.5 min-w-[18px] rounded-full bg-danger px-1 text-center text-[10px] font-semibold leading-[18px] text-white"
                style={{ background: UNREAD_BADGE }}
              >
                {badge}
              </span>
            ) : null}
          </button>
        </PopoverTrigger>
        <PopoverContent className="w-[392px] p-0">
          <div className="flex w-full flex-col">
            <div className="flex items-center justify-between border-b border-divider px-4 py-3">
              <span className="text-sm font-semibold">
                消息 <span className="text-default-500">{unread}</span>
              </span>
              <Button
                size="sm"
                variant="light"
                onPress={() =>
                  void markAllRead().then(
                    () => {
                      setList((l) => l.map((x) => ({ ...x, isRead: true })));
                      setUnread(0);
                    },
                    () => undefined,
                  )
                }
              >
                全部已读
              </Button>
            </div>
            {hasAlerts ? (
              <Tabs
                aria-label="消息"
                size="sm"
                variant="underlined"
                selectedKey={panelTab}
                onSelectionChange={(k) => setPanelTab(k === "alerts" ? "alerts" : "messages")}
                className="px-2"
              >
                <Tab key="messages" title="消息" />
                <Tab key="alerts" title="预警" />
              </Tabs>
            ) : null}
            <div className="max-h-[420px] overflow-y-auto p-1.5">
              {shown.length === 0 ? (
                <p className="p-6 text-center text-sm text-default-500">暂无消息</p>
              ) : (
                shown.map((n) => (
                  <NotificationRow
                    key={n.id}
                    n={n}
                    onSelect={() => {
                      void read(n);
                      setPanelOpen(false);
                      openCentre(n.id);
                    }}
                  />
                ))
              )}
            </div>
            <button
              type="button"
              className="border-t border-divider py-2.5 text-center text-sm text-product-action hover:bg-default-100"
              onClick={() => {
                setPanelOpen(false);
                openCentre();
              }}
            >
              查看全部 →
            </button>
          </div>
        </PopoverContent>
      </Popover>
      {card ? (
        <div
          role="button"
          tabIndex={0}
          data-testid="notification-card"
          onClick={openCard}
          onKeyDown={(e) => {
            if (e.key === "Enter" || e.key === " ") {
              e.preventDefault();
              openCard();
            }
          }}
          className="fixed right-4 top-14 z-[60] w-[320px] cursor-pointer rounded-lg border border-divider bg-content1 p-3 text-left shadow-xl"
          style={{ borderLeft: `4px solid ${CARD_BORDER[card.severity ?? ""] ?? "var(--product-action)"}` }}
        >
          <p className="text-sm font-semibold text-foreground">{card.title}</p>
          <p className="mt-1 line-clamp-3 text-xs text-default-600">{card.body}</p>
        </div>
      ) : null}
      <NotificationCentre
        isOpen={centre.open}
        selectId={centre.id}
        onClose={() => setCentre({ open: false })}
        onUnreadChange={setUnread}
        onGoTo={goTo}
      />
    </>
  );
}
