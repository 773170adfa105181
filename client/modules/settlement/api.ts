/**
 * The settlement module's calls to the Finance API server: the settlement
 * center (monthly overview, summary by dimension, transactions), shipment
 * settlement, deferred transactions, the settlement summary report, ad
 * invoices, the tax report and channel orders. The only file that knows the
 * wire's paths and paging fields; empty filters are left out of every request.
 */
import { postJson } from "../../core/api";
import { listFrom, omitEmpty, type Page } from "../../core/api/lists";
import type { PageFilter } from "../../core/hooks/usePagedList";
import {
  channelOrderRequest,
  invoiceRequest,
  type ChannelOrderForm,
  type InvoiceForm,
  unconvertedOf,
  type OverviewAnswer,
  type Unconverted,
} from "./rules";

/** The fixed page size of every list of this module. */
export const PAGE_SIZE = 20;

/** A list answer of this module: `records` when an array (else empty), `total` when a number (else 0). */
export function recordsPage<R>(answer: unknown): Page<R> {
  const a = answer && typeof answer === "object" && !Array.isArray(answer) ? (answer as Record<string, unknown>) : {};
  const rows = Array.isArray(a.records) ? (a.records as R[]) : [];
  const total = typeof a.total === "number" && Number.isFinite(a.total) ? a.total : 0;
  return { rows, total };
}

/** A list answer and the lines its converted figures leave out. */
function recordsPageWithNote<R>(answer: unknown): Page<R> & { unconverted?: Unconverted } {
  return { ...recordsPage<R>(answer), unconverted: unconvertedOf(answer) };
}

/** The answer as an object (an empty one when it is not). */
function objectOf(answer: unknown): Record<string, unknown> {
  return answer && typeof answer === "object" && !Array.isArray(answer) ? (answer as Record<string, unknown>) : {};
}

// ---------------------------------------------------------------- settlement center

export interface SummaryRecord {
  dimension?: string | null;
  orderAmount?: unknown;
  sales?: unknown;
  principal?: unknown;
  commission?: unknown;
  fbafee?: unknown;
  refund?: unknown;
  setincome?: unknown;
  income?: unknown;
  profit?: unknown;
}

export interface SettlementTransaction {
  postedDate?: string | null;
  transactionKind?: string | null;
  amountDescription?: string | null;
  amazonOrderId?: string | null;
  orderId?: string | null;
  sku?: string | null;
  asin?: string | null;
  quantity?: unknown;
  amount?: unknown;
  currency?: string | null;
  marketplaceName?: string | null;
}

export interface SummaryFilter extends PageFilter {
  charttype: string;
  fromMonth: string;
  toMonth: string;
}

export interface TransactionFilter extends PageFilter {
  fromDate: string;
  toDate: string;
  kind: string;
  search: string;
}

export const centerApi = {
  async overview(fromMonth: string, toMonth: string): Promise<OverviewAnswer> {
    const a = objectOf(
      await postJson("finance/erp/settlement/getSummaryMonth", omitEmpty({ fromDate: fromMonth, endDate: toMonth })),
    );
    return {
      times: Array.isArray(a.times) ? a.times.map(String) : [],
      maps: objectOf(a.maps) as OverviewAnswer["maps"],
      unconverted: unconvertedOf(a),
    };
  },
  async summary(f: SummaryFilter): Promise<Page<SummaryRecord> & { unconverted?: Unconverted }> {
    return recordsPageWithNote(
      await postJson(
        "finance/erp/settlementSummarySkuMonth/list",
        omitEmpty({
          charttype: f.charttype,
          fromDate: f.fromMonth,
          endDate: f.toMonth,
          currentpage: f.pageNum,
          pagesize: PAGE_SIZE,
        }),
      ),
    );
  },
  async transactions(f: TransactionFilter): Promise<Page<SettlementTransaction>> {
    return recordsPage(
      await postJson(
        "finance/erp/settlement-transactions/list",
        omitEmpty({
          fromDate: f.fromDate,
          toDate: f.toDate,
          transactionKind: f.kind,
          search: f.search,
          page: f.pageNum,
          limit: PAGE_SIZE,
        }),
      ),
    );
  },
};

// ---------------------------------------------------------------- shipment settlement

export interface ShipmentRecord {
  shipNo?: string | null;
  channelName?: string | null;
  carrierName?: string | null;
  totalQuantity?: unknown;
  freightAmount?: unknown;
  customsAmount?: unknown;
  freightCurrency?: string | null;
  status?: string | null;
  actualShipAt?: unknown;
  actualArrivalAt?: unknown;
}

export interface ShipmentSummary {
  unconverted?: Unconverted;
  shipmentCount: unknown;
  totalQuantity: unknown;
  totalFreight: unknown;
  totalCustoms: unknown;
  totalSettlement: unknown;
}

export const EMPTY_SHIPMENT_SUMMARY: ShipmentSummary = {
  shipmentCount: 0,
  totalQuantity: 0,
  totalFreight: 0,
  totalCustoms: 0,
  totalSettlement: 0,
};

/** A list filtered by one search text; the page size is always `PAGE_SIZE`. */
export interface SearchFilter extends PageFilter {
  search: string;
}

export const shipmentApi = {
  async list(f: SearchFilter): Promise<Page<ShipmentRecord>> {
    return recordsPage(
      await postJson(
        "finance/erp/ship-settlement/list",
        omitEmpty({ search: f.search, page: f.pageNum, limit: PAGE_SIZE }),
      ),
    );
  },
  async summary(search: string): Promise<ShipmentSummary> {
    const answer = await postJson("finance/erp/ship-settlement/summary", omitEmpty({ search }));
    if (!answer || typeof answer !== "object") return EMPTY_SHIPMENT_SUMMARY;
    const a = objectOf(answer);
    return {
      shipmentCount: a.shipmentCount ?? 0,
      totalQuantity: a.totalQuantity ?? 0,
      totalFreight: a.totalFreight ?? 0,
      totalCustoms: a.totalCustoms ?? 0,
      totalSettlement: a.totalSettlement ?? 0,
      unconverted: unconvertedOf(a),
    };
  },
};

// ---------------------------------------------------------------- deferred transactions

export interface DeferredTransaction {
  postedDate?: string | null;
  transactionType?: string | null;
  amountDescription?: string | null;
  amazonOrderId?: string | null;
  orderId?: string | null;
  sku?: string | null;
  asin?: string | null;
  marketplaceName?: string | null;
  amount?: unknown;
  currency?: string | null;
}

export interface DeferredSummary {
  unconverted?: Unconverted;
  txCount: unknown;
  totalAmount: unknown;
}

export const EMPTY_DEFERRED_SUMMARY: DeferredSummary = { txCount: 0, totalAmount: 0 };

export interface DeferredFilter extends SearchFilter {
  type: string;
}

export const deferredApi = {
  async list(f: DeferredFilter): Promise<Page<DeferredTransaction>> {
    return recordsPage(
      await postJson(
        "finance/erp/deferred-transactions/list",
        omitEmpty({ search: f.search, transactionType: f.type, page: f.pageNum, limit: PAGE_SIZE }),
      ),
    );
  },
  async summary(f: DeferredFilter): Promise<DeferredSummary> {
    const answer = await postJson(
      "finance/erp/deferred-transactions/summary",
      omitEmpty({ search: f.search, transactionType: f.type }),
    );
    if (!answer || typeof answer !== "object") return EMPTY_DEFERRED_SUMMARY;
    const a = objectOf(answer);
    return { txCount: a.txCount ?? 0, totalAmount: a.totalAmount ?? 0, unconverted: unconvertedOf(a) };
  },
};

// ---------------------------------------------------------------- summary report

export interface SettlementSummaryRecord {
  periodStart?: string | null;
  periodEnd?: string | null;
  amazonSettlementId?: string | null;
  settlementId?: string | null;
  marketplaceName?: string | null;
  totalAmount?: unknown;
  payoutAmount?: unknown;
  currency?: string | null;
  currencyCode?: string | null;
  status?: string | null;
}

export interface MonthlySummaryRow {
  id?: string | number | null;
  month?: string | null;
  marketplaceName?: string | null;
  settlementCount?: unknown;
  totalAmount?: unknown;
  payoutAmount?: unknown;
}

export interface MonthlySummary {
  rows: MonthlySummaryRow[];
  unconverted?: Unconverted;
}

export const summaryReportApi = {
  async list(f: SearchFilter): Promise<Page<SettlementSummaryRecord>> {
    return recordsPage(
      await postJson(
        "finance/erp/settlement-summary/list",
        omitEmpty({ search: f.search, page: f.pageNum, limit: PAGE_SIZE }),
      ),
    );
  },
  async monthly(): Promise<MonthlySummary> {
    const answer = await postJson("finance/erp/settlement-summary/monthly", {});
    return { rows: listFrom<MonthlySummaryRow>(answer, ["records"]), unconverted: unconvertedOf(answer) };
  },
};

// ---------------------------------------------------------------- ad invoices

export interface AdInvoice {
  id: string | number;
  invoiceNumber?: string | null;
  marketplaceName?: string | null;
  billingPeriodStart?: string | null;
  billingPeriodEnd?: string | null;
  issueDate?: string | null;
  dueDate?: string | null;
  amount?: unknown;
  currency?: string | null;
  status?: string | null;
  notes?: string | null;
}

export interface InvoiceFilter extends SearchFilter {
  status: string;
}

export const adInvoiceApi = {
  async list(f: InvoiceFilter): Promise<Page<AdInvoice>> {
    return recordsPage(
      await postJson(
        "finance/erp/ad-invoice/list",
        omitEmpty({ search: f.search, status: f.status, page: f.pageNum, limit: PAGE_SIZE }),
      ),
    );
  },
  save(form: InvoiceForm, id?: string | number): Promise<unknown> {
    return postJson("finance/erp/ad-invoice/save", invoiceRequest(form, id));
  },
  remove(id: string | number): Promise<unknown> {
    return postJson("finance/erp/ad-invoice/delete", { id });
  },
};

// ---------------------------------------------------------------- tax report

export interface TaxTransaction {
  postedDate?: string | null;
  transactionType?: string | null;
  amountDescription?: string | null;
  amazonOrderId?: string | null;
  sku?: string | null;
  marketplaceName?: string | null;
  amount?: unknown;
  currency?: string | null;
}

export interface TaxByType {
  transactionType?: string | null;
  cnt?: unknown;
  total?: unknown;
}

export interface TaxSummary {
  unconverted?: Unconverted;
  txCount: unknown;
  totalAmount: unknown;
  byType: TaxByType[];
}

export const EMPTY_TAX_SUMMARY: TaxSummary = { txCount: 0, totalAmount: 0, byType: [] };

export const taxApi = {
  async list(f: SearchFilter): Promise<Page<TaxTransaction>> {
    return recordsPage(
      await postJson("finance/erp/tax-report/list", omitEmpty({ search: f.search, page: f.pageNum, limit: PAGE_SIZE })),
    );
  },
  async summary(): Promise<TaxSummary> {
    const answer = await postJson("finance/erp/tax-report/summary", {});
    if (!answer || typeof answer !== "object") return EMPTY_TAX_SUMMARY;
    const a = objectOf(answer);
    return {
      txCount: a.txCount ?? 0,
      totalAmount: a.totalAmount ?? 0,
      byType: Array.isArray(a.byType) ? (a.byType as TaxByType[]) : [],
      unconverted: unconvertedOf(a),
    };
  },
};

// ---------------------------------------------------------------- channel orders

export interface ChannelOrder {
  id: string | number;
  channel?: string | null;
  orderNo?: string | null;
  marketplaceName?: string | null;
  orderDate?: string | null;
  amount?: unknown;
  currency?: string | null;
  feeAmount?: unknown;
  netAmount?: unknown;
  status?: string | null;
  settleStatus?: string | null;
  remark?: string | null;
}

export interface ChannelSummary {
  unconverted?: Unconverted;
  orderCount: unknown;
  totalAmount: unknown;
  totalFee: unknown;
  totalNet: unknown;
}

export const EMPTY_CHANNEL_SUMMARY: ChannelSummary = { orderCount: 0, totalAmount: 0, totalFee: 0, totalNet: 0 };

export const channelOrderApi = {
  async list(f: SearchFilter): Promise<Page<ChannelOrder>> {
    return recordsPage(
      await postJson(
        "finance/erp/channel-orders/list",
        omitEmpty({ search: f.search, page: f.pageNum, limit: PAGE_SIZE }),
      ),
    );
  },
  async summary(): Promise<ChannelSummary> {
    const answer = await postJson("finance/erp/channel-orders/summary", {});
    if (!answer || typeof answer !== "object") return EMPTY_CHANNEL_SUMMARY;
    const a = objectOf(answer);
    return {
      orderCount: a.orderCount ?? 0,
      totalAmount: a.totalAmount ?? 0,
      totalFee: a.totalFee ?? 0,
      totalNet: a.totalNet ?? 0,
      unconverted: unconvertedOf(a),
    };
  },
  save(form: ChannelOrderForm, id?: string | number): Promise<unknown> {
    return postJson("finance/erp/channel-orders/save", channelOrderRequest(form, id));
  },
  remove(id: string | number): Promise<unknown> {
    return postJson("finance/erp/channel-orders/delete", { id });
  },
};
