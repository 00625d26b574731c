-- The tables of a Purso 1.3.2 database, in the engine's Jet dialect.
-- The upgrader's tests make their "base.money" from this script.
CREATE TABLE Persons (PersonID AutoIncrement, Person Text(50), Password Text(50), AddOnly Bit NOT NULL, CONSTRAINT PrimaryKey PRIMARY KEY (PersonID));
CREATE TABLE Categories (ID AutoIncrement, Category Text(50), CONSTRAINT PrimaryKey PRIMARY KEY (ID));
CREATE TABLE MoneyTable (ID AutoIncrement, WhoID Long, Data DateTime, qMoney Currency, CategoryID Long, Reason Text(255), CONSTRAINT PrimaryKey PRIMARY KEY (ID));
