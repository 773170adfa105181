import { HeroUIProvider } from "@heroui/react";
import { Suspense } from "react";
import { LoadingScreen } from "./LoadingScreen";
import { SignInFrame } from "./SignInFrame";

export function App() {
  return (
    <HeroUIProvider locale="zh-CN">
      <Suspense fallback={<LoadingScreen text="加载中..." />}>
        <SignInFrame />
      </Suspense>
    </HeroUIProvider>
  );
}
