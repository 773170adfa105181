import { Shell } from "./Shell";

/** The signed-in shell with the services around its pages. */
export function ShellFrame() {
  return <Shell />;
}
