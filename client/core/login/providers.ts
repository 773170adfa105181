import dingtalkLogo from "./assets/dingtalk.svg";
import feishuLogo from "./assets/feishu.svg";
import wecomLogo from "./assets/wecom.svg";
import { PROVIDER_ACCENTS } from "../theme/fixedColors";
import type { SsoProvider } from "./passwordLogin";

export interface ProviderEntry {
  id: SsoProvider;
  alt: string;
  /** The provider's brand colour, used for the logo's shadow. */
  accent: string;
  titleKey: string;
  titleDefault: string;
  logo: string;
}

/** Offered in this order. */
export const SSO_PROVIDERS: readonly ProviderEntry[] = [
  {
    id: "feishu",
    alt: "Feishu / Lark",
    accent: PROVIDER_ACCENTS.feishu,
    titleKey: "loginWith.feishu",
    titleDefault: "使用飞书登录",
    logo: feishuLogo,
  },
  {
    id: "dingtalk",
    alt: "DingTalk",
    accent: PROVIDER_ACCENTS.dingtalk,
    titleKey: "loginWith.dingtalk",
    titleDefault: "使用钉钉登录",
    logo: dingtalkLogo,
  },
  {
    id: "wecom",
    alt: "WeCom",
    accent: PROVIDER_ACCENTS.wecom,
    titleKey: "loginWith.wecom",
    titleDefault: "使用企业微信登录",
    logo: wecomLogo,
  },
];
