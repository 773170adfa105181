import { Dropdown, DropdownItem, DropdownMenu, DropdownTrigger } from "@heroui/react";
import { useTranslation } from "react-i18next";
import { errorMessage } from "../api/errors";
import { signOut } from "../auth/session";
import { setLanguage } from "../i18n/i18n";
import { toggledLanguage } from "../i18n/languages";
import { toast } from "../toast/toast";
import { PERSONAL_SETTINGS_PATH } from "./navigation";
import { useTabs } from "./TabsContext";

export function AvatarPicture({ name, url, size = 40 }: { name: string; url?: string; size?: number }) {
  if (url) {
    return (
      <img
        src={url}
        alt={name}
        width={size}
        height={size}
        className="rounded-full object-cover"
        style={{ width: size, height: size }}
      />
    );
  }
  return (
    <span
      className="flex items-center justify-center rounded-full font-semibold text-white"
      style={{
        width: size,
        height: size,
        fontSize: size * 0.42,
        background: "linear-gradient(135deg, var(--product-identity), var(--product-action))",
      }}
    >
      {(Array.from(name)[0] ?? "").toUpperCase()}
    </span>
  );
}

/** The avatar at the bottom of the rail and its menu. */
export function AvatarMenu({
  displayName,
  avatarUrl,
  onChangeAvatar,
}: {
  displayName: string;
  avatarUrl?: string;
  onChangeAvatar: () => void;
}) {
  const { t, i18n } = useTranslation("nav");
  const tabs = useTabs();
  return (
    <Dropdown placement="right-end">
      <DropdownTrigger>
        <button type="button" aria-label="用户菜单" title={displayName} className="rounded-full outline-none">
          <AvatarPicture name={displayName} url={avatarUrl} />
        </button>
      </DropdownTrigger>
      <DropdownMenu
        aria-label="用户菜单"
        onAction={(key) => {
          if (key === "avatar") onChangeAvatar();
          else if (key === "settings") tabs.openTab(PERSONAL_SETTINGS_PATH);
          else if (key === "language") void setLanguage(toggledLanguage(i18n.language));
          else if (key === "logout") {
            signOut("/login").catch((err: unknown) => toast.error(`退出失败，请重试: ${errorMessage(err)}`));
          }
        }}
      >
        <DropdownItem key="avatar">更换头像</DropdownItem>
        <DropdownItem key="settings">{t("avatar.personalSettings")}</DropdownItem>
        <DropdownItem key="language">{t("avatar.language")}</DropdownItem>
        <DropdownItem key="logout" className="text-danger" color="danger">
          {t("logout")}
        </DropdownItem>
      </DropdownMenu>
    </Dropdown>
  );
}
