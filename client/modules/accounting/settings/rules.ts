/** Pure rules of the accounting settings pages: list answers, the subject tree, drag targets, periods, years. */

export type Rec = Record<string, unknown>;

export const str = (v: unknown): string => (v === undefined || v === null ? "" : String(v));

// ---- Chart of subjects ------------------------------------------------------

export interface Subject extends Rec {
  subjectId?: unknown;
  subjectCode?: unknown;
  subjectName?: unknown;
  subjectLevel?: unknown;
  parentCode?: unknown;
  subjectType?: unknown;
  direction?: unknown;
  isLeaf?: unknown;
  status?: unknown;
}

export interface SubjectNode {
  subject: Subject;
  code: string;
  children: SubjectNode[];
  depth: number;
}

/** "0" and empty mean top level. */
export function isTopParent(parentCode: unknown): boolean {
  const p = str(parentCode).trim();
  return p === "" || p === "0";
}

const byCode = (a: SubjectNode, b: SubjectNode) => a.code.localeCompare(b.code);

/**
 * The tree of the listed subjects by code: a subject whose parent code is a
 * listed code hangs under it, every other subject is a root (also when its
 * parent is filtered out). A later duplicate code replaces an earlier one.
 */
export function buildSubjectTree(subjects: Subject[]): SubjectNode[] {
  const nodes = new Map<string, SubjectNode>();
  for (const s of subjects) {
    const code = str(s.subjectCode);
    nodes.set(code, { subject: s, code, children: [], depth: 0 });
  }
  const roots: SubjectNode[] = [];
  for (const node of nodes.values()) {
    const parent = str(node.subject.parentCode).trim();
    const owner = !isTopParent(parent) && parent !== node.code ? nodes.get(parent) : undefined;
    if (owner) owner.children.push(node);
    else roots.push(node);
  }
  // A cycle of parent codes (a → b → a) leaves its members unreachable: show them as roots.
  const reached = new Set<SubjectNode>();
  const settle = (list: SubjectNode[], depth: number) => {
    list.sort(byCode);
    for (const n of list) {
      if (reached.has(n)) continue;
      reached.add(n);
      n.depth = depth;
      settle(n.children, depth + 1);
    }
  };
  settle(roots, 0);
  for (const node of nodes.values()) {
    if (reached.has(node)) continue;
    const parent = nodes.get(str(node.subject.parentCode).trim());
    if (parent) parent.children = parent.children.filter((c) => c !== node);
    roots.push(node);
    settle([node], 0);
  }
  roots.sort(byCode);
  return roots;
}

/** The rows shown: pre-order, descending only into expanded codes. */
export function visibleRows(roots: SubjectNode[], expanded: ReadonlySet<string>): SubjectNode[] {
  const out: SubjectNode[] = [];
  const walk = (list: SubjectNode[]) => {
    for (const n of list) {
      out.push(n);
      if (n.children.length > 0 && expanded.has(n.code)) walk(n.children);
    }
  };
  walk(roots);
  return out;
}

/** Every code that has children (what "expand all" opens). */
export function parentCodes(roots: SubjectNode[]): Set<string> {
  const out = new Set<string>();
  const walk = (list: SubjectNode[]) => {
    for (const n of list) {
      if (n.children.length > 0) {
        out.add(n.code);
        walk(n.children);
      }
    }
  };
  walk(roots);
  return out;
}

export function findNode(roots: SubjectNode[], code: string): SubjectNode | undefined {
  for (const n of roots) {
    if (n.code === code) return n;
    const hit = findNode(n.children, code);
    if (hit) return hit;
  }
  return undefined;
}

/** Whether `code` lies below the node `ancestor` in the tree. */
export function isDescendant(roots: SubjectNode[], ancestor: string, code: string): boolean {
  const top = findNode(roots, ancestor);
  return top !== undefined && findNode(top.children, code) !== undefined;
}

/** A level as a number, 1 when missing. */
export function levelOf(s: Subject): number {
  const n = Number(s.subjectLevel);
  return Number.isInteger(n) && n >= 1 ? n : 1;
}

/** The level proposed for a child of `s`: one deeper, at most 5. */
export function childLevel(s: Subject): number {
  return Math.min(5, levelOf(s) + 1);
}

export type DropVerdict = "ok" | "self" | "typeMismatch" | "descendant" | "sameParent";

/** What dropping subject `dragged` onto `target` does. */
export function dropVerdict(roots: SubjectNode[], draggedCode: string, targetCode: string): DropVerdict {
  if (draggedCode === targetCode) return "self";
  const dragged = findNode(roots, draggedCode);
  const target = findNode(roots, targetCode);
  if (!dragged || !target) return "self";
  if (str(dragged.subject.subjectType) !== str(target.subject.subjectType)) return "typeMismatch";
  if (isDescendant(roots, draggedCode, targetCode)) return "descendant";
  if (str(dragged.subject.parentCode).trim() === targetCode) return "sameParent";
  return "ok";
}

/** The record sent to move `dragged` under `target`. */
export function movedRecord(dragged: Subject, target: Subject): Subject {
  return { ...dragged, parentCode: str(target.subjectCode), subjectLevel: childLevel(target) };
}

export interface SubjectForm {
  subjectId?: unknown;
  subjectCode: string;
  subjectName: string;
  subjectLevel?: number;
  parentCode: string;
  subjectType?: number;
  direction?: number;
  isLeaf: number;
  status: number;
}

const optNumber = (v: unknown): number | undefined => {
  if (v === undefined || v === null || str(v).trim() === "") return undefined;
  const n = Number(v);
  return Number.isFinite(n) ? n : undefined;
};

/** The dialog of a new subject: at the top of the active tab, or as a child of `parent`. */
export function newSubjectForm(activeType: number, parent?: Subject): SubjectForm {
  return {
    subjectCode: "",
    subjectName: "",
    subjectLevel: parent ? childLevel(parent) : 1,
    parentCode: parent ? str(parent.subjectCode) : "0",
    subjectType: parent ? (optNumber(parent.subjectType) ?? activeType) : activeType,
    direction: undefined,
    isLeaf: 1,
    status: 1,
  };
}

/** The dialog filled from a subject's detail. */
export function subjectFormOf(d: Subject): SubjectForm {
  return {
    subjectId: d.subjectId,
    subjectCode: str(d.subjectCode),
    subjectName: str(d.subjectName),
    subjectLevel: optNumber(d.subjectLevel),
    parentCode: str(d.parentCode).trim() || "0",
    subjectType: optNumber(d.subjectType),
    direction: optNumber(d.direction),
    isLeaf: optNumber(d.isLeaf) ?? 1,
    status: optNumber(d.status) ?? 1,
  };
}

export type SubjectProblem = "nameRequired" | "levelRequired" | "typeRequired" | "directionRequired";

/** The first missing required field, in the order the dialog checks them. */
export function subjectProblem(f: SubjectForm): SubjectProblem | undefined {
  if (f.subjectName.trim() === "") return "nameRequired";
  if (f.subjectLevel === undefined) return "levelRequired";
  if (f.subjectType === undefined) return "typeRequired";
  if (f.direction === undefined) return "directionRequired";
  return undefined;
}

/** The record sent on save: the name trimmed, an empty code left out, no id for a new subject. */
export function subjectBody(f: SubjectForm): Rec {
  const body: Rec = {
    subjectCode: f.subjectCode.trim(),
    subjectName: f.subjectName.trim(),
    subjectLevel: f.subjectLevel,
    parentCode: f.parentCode.trim() || "0",
    subjectType: f.subjectType,
    direction: f.direction,
    isLeaf: f.isLeaf,
    status: f.status,
  };
  if (body.subjectCode === "") delete body.subjectCode;
  if (f.subjectId !== undefined && f.subjectId !== null && str(f.subjectId) !== "") body.subjectId = f.subjectId;
  return body;
}

// ---- Periods ------------------------------------------------------------------

export interface PeriodStatusView {
  key: "statusOpen" | "statusClosing" | "statusClosed";
  color: "success" | "warning" | "default";
  action: "close" | "reopen" | "none";
}

/** Status 1 open (may close), 2 closing, 3 closed (may reopen); anything else shows as open without an action. */
export function periodStatusView(status: unknown): PeriodStatusView {
  const s = str(status).trim();
  if (s === "1") return { key: "statusOpen", color: "success", action: "close" };
  if (s === "2") return { key: "statusClosing", color: "warning", action: "none" };
  if (s === "3") return { key: "statusClosed", color: "default", action: "reopen" };
  return { key: "statusOpen", color: "success", action: "none" };
}

/** The year of the year dialog: an integer from 2000 to 2100, else undefined. */
export function validYear(text: string): number | undefined {
  const t = text.trim();
  if (t === "") return undefined;
  const n = Number(t);
  if (!Number.isInteger(n) || n < 2000 || n > 2100) return undefined;
  return n;
}

export interface PeriodForm {
  periodId?: unknown;
  periodCode: string;
  periodName: string;
  startDate: string;
  endDate: string;
}

export type PeriodProblem = "codeRequired" | "nameRequired" | "startRequired" | "endRequired";

export function periodProblem(f: PeriodForm): PeriodProblem | undefined {
  if (f.periodCode.trim() === "") return "codeRequired";
  if (f.periodName.trim() === "") return "nameRequired";
  if (f.startDate === "") return "startRequired";
  if (f.endDate === "") return "endRequired";
  return undefined;
}

/** A date text cut to YYYY-MM-DD for a date input. */
export function dateInput(v: unknown): string {
  const s = str(v).trim();
  return /^\d{4}-\d{2}-\d{2}/.test(s) ? s.slice(0, 10) : "";
}

/** A page of a loaded list (pages from 1). */
export function pageOf<T>(rows: T[], page: number, size: number): T[] {
  return rows.slice((page - 1) * size, page * size);
}

/** An item status text key under `dict.status`, or undefined for "—". */
export function itemStatusKey(status: unknown): "1" | "0" | undefined {
  const s = str(status).trim();
  return s === "1" || s === "0" ? s : undefined;
}
