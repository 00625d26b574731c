-- The rows of the database that ships with the program.
-- Initial passwords (the help text and the README state them): Admin "admin", the others "user".
-- Password holds the MD5 digest of the password's code page 1251 bytes, in upper case.
INSERT INTO Persons (Person, Password, AddOnly) VALUES ('Admin', '21232F297A57A5A743894A0E4A801FC3', 0);
INSERT INTO Persons (Person, Password, AddOnly) VALUES ('Кассир', 'EE11CBB19052E40B07AAC0CA060C23EE', 1);
INSERT INTO Persons (Person, Password, AddOnly) VALUES ('Оператор', 'EE11CBB19052E40B07AAC0CA060C23EE', 1);
INSERT INTO Categories (Category) VALUES ('Продажи');
INSERT INTO Categories (Category) VALUES ('Услуги');
INSERT INTO Categories (Category) VALUES ('Зарплата');
INSERT INTO Categories (Category) VALUES ('Аренда');
INSERT INTO Categories (Category) VALUES ('Налоги');
INSERT INTO Categories (Category) VALUES ('Транспорт');
INSERT INTO Categories (Category) VALUES ('Канцтовары');
INSERT INTO Categories (Category) VALUES ('Прочее');
