-- The index from which the engine answers the main window's balance query alone. The
-- shipped file has it; the ledger adds it to a file that lacks it.
CREATE INDEX MoneyTableBalance ON MoneyTable (isDebt, qMoney);
