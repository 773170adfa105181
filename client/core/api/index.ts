export { getApiBase, resolveApiBase } from "./apiBase";
export { FinanceApiError, errorMessage } from "./errors";
export {
  apiRequest,
  buildApiUrl,
  deleteJson,
  getJson,
  postForDownload,
  postJson,
  putJson,
  type ApiRequestOptions,
  type Query,
  type QueryValue,
} from "./financeApi";
export {
  detailFrom,
  getPage,
  listFrom,
  omitEmpty,
  pageFrom,
  postPage,
  queryOf,
  recordOf,
  rowsOf,
  type Page,
} from "./lists";
export { EMPTY_MARK, formatDate, formatDateTime, formatMoney, formatNumber, parseAmount } from "./format";
export { exportFileName, setFileSaver, type FileSaver } from "./saveFile";
export { setApiSessionProvider, type ApiSessionProvider } from "./session";
