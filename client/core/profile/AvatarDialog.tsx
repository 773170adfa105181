import { Button, Modal, ModalBody, ModalContent, ModalFooter, ModalHeader, Tab, Tabs } from "@heroui/react";
import { useEffect, useRef, useState } from "react";
import { AvatarPicture } from "../shell/AvatarMenu";
import { Icon } from "../ui/icons";
import { accountCall } from "./accountApi";
import { PRESET_SETS, acceptsAvatarFile } from "./avatarRules";

type Mode = "preset" | "upload";

/** "更换头像": a preset from the gallery or an uploaded picture; a failed save leaves the dialog open. */
export function AvatarDialog({
  isOpen,
  onClose,
  displayName,
  currentUrl,
  onSaved,
}: {
  isOpen: boolean;
  onClose: () => void;
  displayName: string;
  currentUrl?: string;
  onSaved: (avatarUrl: string) => void;
}) {
  const [mode, setMode] = useState<Mode>("preset");
  const [presetSet, setPresetSet] = useState(PRESET_SETS[0].key);
  const [preset, setPreset] = useState<string | undefined>();
  const [file, setFile] = useState<File | undefined>();
  const [filePreview, setFilePreview] = useState<string | undefined>();
  const [saving, setSaving] = useState(false);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (!isOpen) return;
    setPreset(undefined);
    setFile(undefined);
    setMode("preset");
  }, [isOpen]);

  useEffect(() => {
    if (!file) {
      setFilePreview(undefined);
      return;
    }
    const url = URL.createObjectURL(file);
    setFilePreview(url);
    return () => URL.revokeObjectURL(url);
  }, [file]);

  const choice = mode === "preset" ? preset : file;
  const preview = mode === "preset" ? (preset ?? currentUrl) : (filePreview ?? currentUrl);

  const save = async () => {
    setSaving(true);
    try {
      let reply: { avatarUrl?: string } | undefined;
      if (mode === "preset" && preset) {
        reply = await accountCall("users/me/avatar/preset", { method: "POST", body: { presetUrl: preset } });
      } else if (mode === "upload" && file) {
        const form = new FormData();
        form.append("file", file, "avatar.png");
        reply = await accountCall("users/me/avatar", { method: "POST", body: form });
      }
      if (reply?.avatarUrl) {
        onSaved(reply.avatarUrl);
        onClose();
      }
    } catch {
      // the dialog stays open
    } finally {
      setSaving(false);
    }
  };

  const set = PRESET_SETS.find((s) => s.key === presetSet) ?? PRESET_SETS[0];

  return (
    <Modal isOpen={isOpen} onClose={onClose} size="2xl">
      <ModalContent>
        <ModalHeader>更换头像</ModalHeader>
        <ModalBody>
          <div className="flex items-center gap-4">
            <AvatarPicture name={displayName} url={preview} size={80} />
            <Tabs
              aria-label="更换头像"
              selectedKey={mode}
              onSelectionChange={(k) => setMode(k === "upload" ? "upload" : "preset")}
            >
              <Tab key="preset" title="预设画廊" />
              <Tab key="upload" title="上传图片" />
            </Tabs>
          </div>
          {mode === "preset" ? (
            <div className="flex flex-col gap-3">
              <div className="flex gap-2">
                {PRESET_SETS.map((s) => (
                  <button
                    key={s.key}
                    type="button"
                    aria-pressed={s.key === presetSet}
                    onClick={() => setPresetSet(s.key)}
                    className={`rounded-full px-3 py-1 text-xs ${
                      s.key === presetSet ? "bg-product-action text-primary-foreground" : "bg-default-100"
                    }`}
                  >
                    {s.label}
                  </button>
                ))}
              </div>
              <div className="grid max-h-[280px] grid-cols-10 gap-2 overflow-y-auto">
                {set.urls.map((url) => (
                  <button
                    key={url}
                    type="button"
                    aria-pressed={preset === url}
                    onClick={() => setPreset(url)}
                    className={`aspect-square overflow-hidden rounded-full border-2 bg-default-100 ${
                      preset === url ? "border-product-action" : "border-transparent"
                    }`}
                  >
                    <img src={url} alt="" className="h-full w-full" loading="lazy" />
                  </button>
                ))}
              </div>
            </div>
          ) : (
            <button
              type="button"
              onClick={() => input.current?.click()}
              className="flex h-36 flex-col items-center justify-center gap-2 rounded-xl border-2 border-dashed border-divider text-sm text-default-500 hover:bg-default-100"
            >
              <Icon name="upload" size={22} />
              {file ? file.name : "点击选择图片 · JPG/PNG ≤2MB"}
              <input
                ref={input}
                type="file"
                accept="image/png,image/jpeg"
                className="hidden"
                data-testid="avatar-file"
                onChange={(e) => {
                  const picked = e.target.files?.[0];
                  e.target.value = "";
                  if (picked && acceptsAvatarFile(picked)) setFile(picked);
                }}
              />
            </button>
          )}
        </ModalBody>
        <ModalFooter>
          <Button variant="flat" onPress={onClose}>
            取消
          </Button>
          <Button color="primary" isDisabled={!choice} isLoading={saving} onPress={() => void save()}>
            保存
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}
